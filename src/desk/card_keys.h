// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <map>

// Every station of an account hears the same requests in the same order, so
// each can name a request the same way without talking: a digest of what
// arrived, and how many times the same text arrived before it lately (the
// web app may send one game twice on purpose: two cards, two names). The
// stations say which card they took by this name.
class CardKeys
{
public:
    // Arrivals of one text further apart than this are not counted together.
    static constexpr qint64 RememberMs = 10 * 60 * 1000;
    static constexpr std::size_t MaxRemembered = 4096;
    static constexpr qsizetype MaxKeyChars = 40;

    // The name of the request `received` that arrived at `nowMs`.
    QString next(const QString& received, qint64 nowMs);

    // The digest part alone (16 hex characters).
    static QString digestOf(const QString& received);

private:
    struct Seen
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    void forgetOld(qint64 nowMs);

    std::map<QString, Seen> m_seen;
    std::deque<std::pair<qint64, QString>> m_order; // arrivals, oldest first
};
