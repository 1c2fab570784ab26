// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/print_history.h"
#include "home/history_list_model.h"
#include "scorecard/game.h"

#include <QObject>
#include <QPointer>

#include <optional>

class NoticeQueue;
class CardDispatch;
class StationDirectory;

// The history screen: the recorded print requests, newest first, kept
// current while the screen is open, and "Reprint" (the entry's game, as it
// was received, to the printer chosen now, recorded as a reprint).
class HistoryState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(HistoryListModel* entries READ entries CONSTANT)
    // Empty, or why the history file could not be opened: the screen says so
    // in red instead of looking like a history with nothing in it.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // What the search field holds: only entries whose game, players or board
    // hold it are listed.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    // The pointer is over the list: new entries wait, so that the row under
    // it stays the one it points at.
    Q_PROPERTY(bool holdingStill READ holdingStill WRITE setHoldingStill NOTIFY holdingStillChanged)
    // "1 new", "3 new": the entries waiting; empty when none.
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY waitingTextChanged)
    // While a prompt's games are shown alone (`showOnly`), the line that
    // says so ("Filtered: only the 3 held print requests are shown.");
    // empty otherwise.
    Q_PROPERTY(QString onlyText READ onlyText NOTIFY onlyTextChanged)
public:
    // `history` may be null: the screen is not offered.
    HistoryState(PrintHistory* history, CardDispatch* printers, NoticeQueue* notices, QObject* parent = nullptr);
    // "Print here" on a card still waiting for another station's word prints
    // that card itself (on its own entry) rather than a reprint beside it.
    void followWaitingCards(StationDirectory* stations) { m_stations = stations; }

    bool isAvailable() const { return m_history != nullptr; }
    bool isLoading() const { return m_loading; }
    QString problem() const { return m_problem; }
    HistoryListModel* entries() { return &m_entries; }
    // As typed: the match ignores case, the field does not change it.
    QString filter() const { return m_filterText; }
    void setFilter(const QString& text);
    bool holdingStill() const { return m_holding; }
    void setHoldingStill(bool holding);
    QString waitingText() const;
    // Shows the entries that wait, pointer or not (the "1 new" chip).
    Q_INVOKABLE void showWaiting();
    // Lists only the entries `entryIds` (the games a prompt names), said by
    // `text`, until `showAll` or the screen closes.
    void showOnly(const QSet<qint64>& entryIds, const QString& text);
    Q_INVOKABLE void showAll();
    QString onlyText() const { return m_onlyText; }
    // "Print Quarter Final 2 again on Roll A?"; empty when nothing would
    // print (no printer chosen, no such entry): the reprint then says why.
    Q_INVOKABLE QString reprintQuestion(qint64 entryId) const;

    // The screen opened: read the history, and keep reading it on changes
    // until `close`.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void reprint(qint64 entryId);
    // An image source for the entry's card as it would print now, or empty
    // (with a red notice) when the entry holds no printable game.
    Q_INVOKABLE QString previewSource(qint64 entryId);

    // The newest this many are shown; the history keeps at most as many.
    static constexpr int ShownEntries = 5000;

Q_SIGNALS:
    void isLoadingChanged();
    void problemChanged();
    void loaded();
    void filterChanged();
    void holdingStillChanged();
    void waitingTextChanged();
    void onlyTextChanged();

private:
    void load();
    std::optional<Game> gameOf(qint64 entryId);

    QPointer<PrintHistory> m_history;
    CardDispatch* m_printers;
    StationDirectory* m_stations = nullptr;
    NoticeQueue* m_notices;
    HistoryListModel m_entries;
    bool m_open = false;
    bool m_loading = false;
    bool m_stale = false; // changed while a read was under way
    bool m_holding = false;
    std::optional<QList<PrintRecord>> m_waiting; // the latest read, held back
    QList<HistoryGap> m_waitingGaps; // with its gaps
    QString m_problem;
    QString m_filterText;
    QString m_onlyText;
};
