// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

// Splits one fuzz input into a short header (up to the first newline, at most
// 200 bytes) and the rest, so one input can carry a content type and a body.
struct SplitInput
{
    std::optional<QByteArray> head;
    QByteArray rest;
};

inline SplitInput splitAtFirstNewline(const uint8_t* data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = all.indexOf('\n');
    if (newline < 0 || newline > 200)
        return {std::nullopt, all};
    const QByteArray head = all.left(newline);
    // An empty first line stands for "no content type at all".
    return {head.isEmpty() ? std::nullopt : std::optional<QByteArray>(head), all.mid(newline + 1)};
}

// The station writes a diagnostic line for much of what it drops.
inline void silenceStandardOutput()
{
    std::freopen("/dev/null", "w", stdout);
}
