// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/history_gap.h"
#include "history/print_record.h"

#include <QList>

#include <variant>

// One row of the history as it is read: a card or a gap in receiving.
using HistoryRow = std::variant<PrintRecord, HistoryGap>;

// The cards and the gaps (each list newest first) as one list, newest
// first: a gap goes above the cards that arrived before it began.
QList<HistoryRow> newestFirst(QList<PrintRecord> records, QList<HistoryGap> gaps);
