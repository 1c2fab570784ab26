// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// A stretch of time in which the station could not receive print requests
// (the computer asleep, its loop stalled, the connection down): a card sent
// then was not printed then, and the history says so between the cards.
struct HistoryGap
{
    qint64 id = 0;
    QDateTime from;
    QDateTime to;
    QString reason; // "computer asleep", "loop stalled", "connection down" ...

    // "Not receiving 14:02:10–14:04:40: computer asleep", in local time.
    QString text() const;

    // As `print-station history --json` writes it, among the cards.
    nlohmann::ordered_json toJson() const;
};
