// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/channel_members.h"

// Builds the id-to-name table from a full member list, then adjusts it with single joins and
// leaves. Event ids are first turned into text, so a numeric 42 matches the list's key "42".
QString userIdText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    return QString();
}

void ChannelMembers::add(const QString& userId, const Json& info)
{
    // At the limit a new id is dropped, but one already held can still have its name updated.
    if (userId.isEmpty() || (m_names.size() >= MaxMembers && !m_names.contains(userId)))
        return;
    QString name;
    if (info.is_object())
        if (auto n = info.find("name"); n != info.end() && n->is_string())
            name = QString::fromStdString(n->get<std::string>()).left(MaxNameChars);
    // A member without a text name is stored with an empty one and still counts towards the limit.
    m_names.insert(userId, name);
}

void ChannelMembers::reset(const Json& presence)
{
    // Cleared before the checks, so malformed data leaves an empty table, not stale members.
    m_names.clear();
    if (!presence.is_object())
        return;
    const auto p = presence.find("presence");
    if (p == presence.end() || !p->is_object())
        return;
    const auto hash = p->find("hash");
    if (hash == p->end() || !hash->is_object())
        return;
    for (const auto& [id, info] : hash->items())
        add(QString::fromStdString(id), info);
}

void ChannelMembers::joined(const Json& member)
{
    if (!member.is_object())
        return;
    const auto id = member.find("user_id");
    const auto info = member.find("user_info");
    if (id != member.end())
        add(userIdText(*id), info != member.end() ? *info : Json());
}

void ChannelMembers::left(const Json& member)
{
    if (!member.is_object())
        return;
    // An unreadable id becomes empty text, which add() never stores, so nothing is removed.
    if (const auto id = member.find("user_id"); id != member.end())
        m_names.remove(userIdText(*id));
}
