// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class NoticeQueue;
class CardDispatch;
class StartupReview;

// The home screen's offer of the cards the last run never sent
// (StartupReview): how many, in words, with "Print them now" and "Dismiss".
// Nothing is printed again without the user's click.
class InterruptedCardsState : public QObject
{
    Q_OBJECT
    // 0: nothing is offered, the card is not shown.
    Q_PROPERTY(int count READ count NOTIFY offerChanged)
    Q_PROPERTY(QString message READ message NOTIFY offerChanged)
    // Which games they were, the first few by name: "Game 0, Game 1 and 4 more".
    Q_PROPERTY(QString games READ games NOTIFY offerChanged)
public:
    // `review` may be null: nothing is ever offered.
    InterruptedCardsState(StartupReview* review, CardDispatch* printers, NoticeQueue* notices,
                          QObject* parent = nullptr);

    int count() const;
    QString message() const;
    QString games() const;
    static constexpr int GamesNamed = 6;

    // Prints the offered games, in the order they first arrived, on the
    // printer chosen now, each recorded as a reprint; the interrupted
    // entries stay as they are. With no printer chosen nothing prints and
    // the offer stays.
    // The history entries offered.
    QSet<qint64> entryIds() const;

    Q_INVOKABLE void printThem();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void offerChanged();

private:
    QPointer<StartupReview> m_review;
    CardDispatch* m_printers;
    NoticeQueue* m_notices;
};
