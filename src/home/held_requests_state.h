#pragma once

#include "home/request_burst_window.h"
#include "printers/printer_state.h"
#include "scorecard/game.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class NoticeQueue;
class Timers;

// The gate between the account's channel and the printer: requests within
// the burst limit print at once; once more than the limit arrive in a
// minute, the rest wait for a person, who answers one prompt ("Print all",
// in arrival order, or "Discard"). Every held request is in the history
// from the moment it arrives ("Held"), so none is lost if nobody answers.
class HeldRequestsState : public QObject
{
    Q_OBJECT
    // How many wait for the person's answer; 0 while nothing is asked.
    Q_PROPERTY(int count READ count NOTIFY heldChanged)
    // "43 print requests arrived in the last minute and are waiting. Print them?"
    Q_PROPERTY(QString prompt READ prompt NOTIFY heldChanged)
public:
    // More than this wait in memory is no burst a person could answer: the
    // rest are refused (filed as refused, with one red notice per burst).
    static constexpr int MaxHeld = 1000;
    // Released cards go to the printer a few at a time, so that "Print all"
    // of hundreds never fills the printer's line.
    static constexpr int ReleaseBatch = 20;

    HeldRequestsState(PrinterState* printers, NoticeQueue* notices, Timers& timers, int limitPerMinute,
                      QObject* parent = nullptr);

    int count() const { return m_asking ? int(m_held.size()) : 0; }
    QString prompt() const;
    int limitPerMinute() const { return m_window.limit(); }

    // One readable request from the channel: printed now, or held.
    void offer(const Game& game, const PrintOrigin& origin);

    Q_INVOKABLE void printAll();
    Q_INVOKABLE void discard();

    // The screen is gone: requests still held are filed as interrupted.
    void dispose();

Q_SIGNALS:
    void heldChanged();

private:
    struct Request
    {
        Game game;
        PrintOrigin origin;
    };
    void hold(Request request);
    void send(const Request& request);
    void releaseMore();

    PrinterState* m_printers;
    NoticeQueue* m_notices;
    Timers& m_timers;
    RequestBurstWindow m_window;
    std::deque<Request> m_held;
    bool m_asking = false;
    bool m_toldFull = false;
    bool m_live = true;
};
