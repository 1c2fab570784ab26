// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/history_timeline.h"

// Merges both lists in one pass, moving their elements; nothing is sorted here, so each list must
// already be in order.
QList<HistoryRow> newestFirst(QList<PrintRecord> records, QList<HistoryGap> gaps)
{
    QList<HistoryRow> rows;
    rows.reserve(records.size() + gaps.size());
    auto gap = gaps.begin();
    for (PrintRecord& record : records) {
        // A gap that began at the card's very moment goes above it.
        for (; gap != gaps.end() && gap->from >= record.arrivedAt; ++gap)
            rows.push_back(std::move(*gap));
        rows.push_back(std::move(record));
    }
    // What remains began before the oldest card, or there were no cards.
    for (; gap != gaps.end(); ++gap)
        rows.push_back(std::move(*gap));
    return rows;
}
