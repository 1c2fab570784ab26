// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_keys.h"

#include <QCryptographicHash>

QString CardKeys::digestOf(const QString& received)
{
    const QByteArray hash = QCryptographicHash::hash(received.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.left(8).toHex());
}

QString CardKeys::next(const QString& received, qint64 nowMs)
{
    forgetOld(nowMs);
    const QString digest = digestOf(received);
    Seen& seen = m_seen[digest];
    if (nowMs - seen.lastMs > RememberMs)
        seen.count = 0;
    ++seen.count;
    seen.lastMs = nowMs;
    m_order.emplace_back(nowMs, digest);
    return digest + QLatin1Char('.') + QString::number(seen.count);
}

void CardKeys::forgetOld(qint64 nowMs)
{
    while (!m_order.empty() && (nowMs - m_order.front().first > RememberMs || m_order.size() >= MaxRemembered)) {
        const QString digest = m_order.front().second;
        m_order.pop_front();
        const auto it = m_seen.find(digest);
        // Only the text's last arrival lets its count go.
        if (it != m_seen.end() && nowMs - it->second.lastMs > RememberMs)
            m_seen.erase(it);
    }
    // Texts whose arrivals were pushed out by the bound alone still count
    // until they are old; the map never outgrows the bound by much.
    if (m_seen.size() > 2 * MaxRemembered)
        m_seen.clear();
}
