// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/json_text.h"

#include <QHash>
#include <QString>

// Who is on the account's presence channel, by user_id, as the server's
// member list and its joining and leaving events tell it: so that a
// request can name its sender. Bounded: the channel's members are few, and
// a server that sends more is not followed past the limit.
class ChannelMembers
{
public:
    static constexpr int MaxMembers = 1000;
    static constexpr qsizetype MaxNameChars = 100;

    // The data of "pusher:subscription_succeeded": {"presence":{"hash":{id: info}}}.
    void reset(const Json& presence);
    // The data of "pusher:member_added" / "pusher:member_removed".
    void joined(const Json& member);
    void left(const Json& member);

    // The member's "name" from its user_info; empty when unknown.
    QString nameOf(const QString& userId) const { return m_names.value(userId); }
    int count() const { return int(m_names.size()); }

private:
    void add(const QString& userId, const Json& info);

    QHash<QString, QString> m_names;
};

// A user_id as text, whether the server wrote it as text or as a number.
QString userIdText(const Json& value);
