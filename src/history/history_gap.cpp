// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_gap.h"

// Renders a gap twice, as a line of text in local time and as JSON in UTC with milliseconds, so
// only the text depends on the machine's time zone.
QString HistoryGap::text() const
{
    const QString format = QStringLiteral("HH:mm:ss");
    return QStringLiteral("Not receiving %1\u2013%2: %3")
        .arg(from.toLocalTime().toString(format), to.toLocalTime().toString(format), reason);
}

nlohmann::ordered_json HistoryGap::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // Tells gaps from cards, whose objects carry "card" under the same key.
    j["kind"] = "gap";
    j["from"] = from.toUTC().toString(Qt::ISODateWithMs).toStdString();
    j["to"] = to.toUTC().toString(Qt::ISODateWithMs).toStdString();
    j["reason"] = reason.toStdString();
    return j;
}
