// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/result.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// One local printer as the print service reports it. `url` is its identity
// (stored, matched, printed to); `name` is what the user sees.
struct PrinterInfo
{
    QString url;
    QString name;
    std::optional<QString> model;
    std::optional<QString> location;
    std::optional<QString> comment;
    bool isDefault = false;
    bool isAvailable = true;

    // `record` must be an object with a "url"; a missing or null entry takes
    // its default, any other type than the entry's own is refused with a
    // reason naming the first such entry.
    static Result<PrinterInfo> read(const nlohmann::ordered_json& record);

    // The record again with all seven entries, null for an absent optional.
    nlohmann::ordered_json toRecord() const;

    bool operator==(const PrinterInfo&) const = default;
};
