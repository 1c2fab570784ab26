// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/notice_queue.h"

// Keeps one notice on show and the others in a first-in, first-out queue. raise() merges a notice
// into a waiting one or appends it, and calls showNext() when nothing is on show. showNext() moves
// the front notice into m_current and starts its timer, whose callback calls showNext() again
// until the queue is empty. dismiss() takes the same path early, and clear() drops everything.
NoticeQueue::NoticeQueue(Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{ }

NoticeQueue::~NoticeQueue()
{
    // The timer's callback captures this, so it must not outlive the queue.
    m_timers.cancel(m_timer);
}

bool NoticeQueue::isInformational(NoticeColour colour)
{
    return colour == NoticeColour::Blue || colour == NoticeColour::Green;
}

bool NoticeQueue::holds(const QString& text) const
{
    if (m_showing && m_current.text == text)
        return true;
    for (const Notice& n : m_waiting)
        if (n.text == text)
            return true;
    return false;
}

QString NoticeQueue::titleOf(const QStringList& games)
{
    // A burst of merged notices names a few games, not a wall of them.
    constexpr int Named = 3;
    if (games.size() <= Named)
        return games.join(QStringLiteral(", "));
    return games.mid(0, Named).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(games.size() - Named);
}

void NoticeQueue::raise(NoticeColour colour, const QString& text, qint64 durationMs)
{
    raise(Notice{colour, text, durationMs});
}

void NoticeQueue::raise(Notice notice)
{
    const NoticeColour colour = notice.colour;
    if (isInformational(colour) && !notice.mergeKey.isEmpty()) {
        for (Notice& waiting : m_waiting) {
            // Only waiting notices are searched, so the one on show never changes under the
            // reader. The waiting notice keeps its place, colour and duration; two single notices
            // give mergedText(2).
            if (waiting.mergeKey == notice.mergeKey && isInformational(waiting.colour) && waiting.mergedText) {
                waiting.merged += notice.merged;
                waiting.games += notice.games;
                waiting.text = waiting.mergedText(waiting.merged);
                Q_EMIT pendingCountChanged();
                return;
            }
        }
    }
    // A burst of print requests would otherwise queue minutes of notices
    // about moments long past. Failures always wait their turn; of the
    // informational ones only the newest few do.
    if (isInformational(colour)) {
        int informational = 0;
        for (const Notice& n : m_waiting)
            informational += isInformational(n.colour) ? 1 : 0;
        // Removes the oldest informational notices until there is room for the new one. With blue,
        // red, green, blue waiting, a new blue drops the first blue; the red keeps its place.
        for (auto it = m_waiting.begin(); informational >= MaxWaitingInformational && it != m_waiting.end();) {
            if (isInformational(it->colour)) {
                it = m_waiting.erase(it);
                --informational;
            } else {
                ++it;
            }
        }
    }
    m_waiting.push_back(std::move(notice));
    if (m_showing) {
        Q_EMIT pendingCountChanged();
        return;
    }
    showNext();
}

void NoticeQueue::clear()
{
    m_timers.cancel(m_timer);
    m_timer = Timers::None;
    // Remembered before the reset, so currentChanged is emitted only if a notice was on show.
    const bool wasShowing = m_showing;
    m_waiting.clear();
    m_showing = false;
    m_current = Notice{};
    if (wasShowing)
        Q_EMIT currentChanged();
    Q_EMIT pendingCountChanged();
}

void NoticeQueue::dismiss()
{
    if (!m_showing)
        return;
    // Left running, the old countdown would cut the next notice short.
    m_timers.cancel(m_timer);
    m_timer = Timers::None;
    showNext();
}

void NoticeQueue::showNext()
{
    if (m_waiting.empty()) {
        m_showing = false;
        m_current = Notice{};
        Q_EMIT currentChanged();
        return;
    }
    m_current = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_showing = true;
    m_timer = m_timers.startCoarse(m_current.durationMs, [this] {
        // This timer has fired, so its id is forgotten before showNext() may store a new one.
        m_timer = Timers::None;
        showNext();
    });
    // Emitted last, so that slots read the new notice and the reduced count.
    Q_EMIT currentChanged();
    Q_EMIT pendingCountChanged();
}

QString NoticeQueue::colourName() const
{
    return m_showing ? nameOf(m_current.colour) : QString();
}

Tone NoticeQueue::tone() const
{
    return m_showing ? toneOf(m_current.colour) : Tone::Blue;
}

QString NoticeQueue::nameOf(NoticeColour colour)
{
    return Tones::nameOf(toneOf(colour));
}

Tone NoticeQueue::toneOf(NoticeColour colour)
{
    switch (colour) {
    case NoticeColour::Orange: return Tone::Orange;
    case NoticeColour::Green: return Tone::Green;
    case NoticeColour::Red: return Tone::Red;
    case NoticeColour::Blue: return Tone::Blue;
    }
    // Reached only by a value outside the enumerators.
    return Tone::Blue;
}
