// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "core/tone.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// What a notice's background colour says.
enum class NoticeColour { Orange, Green, Red, Blue };

struct Notice
{
    Notice(NoticeColour colour = NoticeColour::Blue, QString text = {}, qint64 durationMs = 4000)
        : colour(colour)
        , text(std::move(text))
        , durationMs(durationMs)
    { }

    NoticeColour colour = NoticeColour::Blue;
    QString text;
    qint64 durationMs = 4000;
    // The games the notice is about, shown as its title above `text`: the
    // print service's words name only the printer, and a hall prints many
    // games on one. Empty: it is about no game, or `text` names it.
    QStringList games;
    // Blue and green notices of one kind that wait together become one, so
    // a burst of cards says so once: `mergedText` with %1 for how many, and
    // the games of both (notices with an empty key never merge, nor do red
    // or orange ones).
    QString mergeKey;
    std::function<QString(int count)> mergedText;
    int merged = 1;
};

// The notices at the bottom of the window: shown one at a time, in the order
// they were raised, each for its own duration (timed through `Timers`).
class NoticeQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    // The games of the notice on show: "Final", "Final, Semi-final" or
    // "Final, Semi-final, Plate and 2 more"; empty for none.
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(Tones::Tone tone READ tone NOTIFY currentChanged)
    Q_PROPERTY(int durationMs READ durationMs NOTIFY currentChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
public:
    static constexpr qint64 DefaultDurationMs = 4000;
    // Blue and green notices waiting behind the one on show, at most; an
    // older one makes way for a newer. Red and orange ones are all kept.
    static constexpr int MaxWaitingInformational = 3;

    explicit NoticeQueue(Timers& timers, QObject* parent = nullptr);
    ~NoticeQueue() override;

    void raise(NoticeColour colour, const QString& text, qint64 durationMs = DefaultDurationMs);
    void raise(Notice notice);

    // Forgets every notice, the one on show included (the screen that raised
    // them is gone).
    void clear();

    // Ends the notice on show early (the user dismissed it); the next follows.
    Q_INVOKABLE void dismiss();

    bool isVisible() const { return m_showing; }
    const Notice& current() const { return m_current; }
    QString text() const { return m_showing ? m_current.text : QString(); }
    QString title() const { return m_showing ? titleOf(m_current.games) : QString(); }
    static QString titleOf(const QStringList& games);
    QString colourName() const;
    // The notice on show in the theme's terms (blue while none is shown).
    Tone tone() const;
    int durationMs() const { return m_showing ? int(m_current.durationMs) : 0; }
    int pendingCount() const { return int(m_waiting.size()); }
    // Whether a notice with this text is on show or waiting.
    bool holds(const QString& text) const;

    static QString nameOf(NoticeColour colour);
    static Tone toneOf(NoticeColour colour);
    static bool isInformational(NoticeColour colour);

Q_SIGNALS:
    void currentChanged();
    void pendingCountChanged();

private:
    void showNext();

    Timers& m_timers;
    std::deque<Notice> m_waiting;
    Notice m_current;
    bool m_showing = false;
    Timers::Id m_timer = Timers::None;
};
