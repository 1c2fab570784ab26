// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/result.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

// The signed-in account as the service describes it.
struct User
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
public:
    qint64 id = 0;
    QString name;
    QString email;

    // Reads "id", "name", "email" in that order, without conversion: "id"
    // must be a JSON integer that fits in signed 64 bits, "name" and "email"
    // JSON strings. Anything else is refused with a reason naming the first
    // member that breaks its rule.
    static Result<User> read(const nlohmann::ordered_json& object);

    // {"id":…, "name":…, "email":…}
    nlohmann::ordered_json toJson() const;

    bool operator==(const User&) const = default;
};

Q_DECLARE_METATYPE(User)
