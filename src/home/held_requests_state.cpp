// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/held_requests_state.h"

#include "desk/burst_gate.h"
#include "home/board_text.h"

// Puts the requests held by the BurstGate into words and passes the person's answer back to it.
// Nothing is stored here: the count, the prompt and the names are worked out from the gate at each
// call, and the gate's heldChanged is re-emitted so that the view asks again. The gate is kept as
// a reference and must outlive this object.
HeldRequestsState::HeldRequestsState(BurstGate& gate, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
{
    connect(&gate, &BurstGate::heldChanged, this, &HeldRequestsState::heldChanged);
}

int HeldRequestsState::count() const
{
    return m_gate.count();
}

int HeldRequestsState::limitPerMinute() const
{
    return m_gate.limitPerMinute();
}

QString HeldRequestsState::prompt() const
{
    const int n = count();
    if (n == 0)
        return QString();
    // Held by the last run and never answered: nobody approved them.
    if (m_gate.unapprovedCount() == n)
        return n == 1 ? QStringLiteral("1 print request held when the station stopped was not approved. Print it?")
                      : QStringLiteral("%1 print requests held when the station stopped were not approved. Print them?")
                            .arg(n);
    if (n == 1)
        return QStringLiteral("1 print request arrived in the last minute and is waiting. Print it?");
    return QStringLiteral("%1 print requests arrived in the last minute and are waiting. Print them?").arg(n);
}

QString HeldRequestsState::games() const
{
    const int n = count();
    if (n == 0)
        return QString();
    QStringList named;
    for (const CardRequest& request : m_gate.held()) {
        if (named.size() == GamesNamed)
            break;
        const Game& game = request.game;
        QString name = game.name.isEmpty() ? QStringLiteral("(no name)") : game.name;
        if (!game.board.trimmed().isEmpty())
            name += QStringLiteral(" (") + boardText(game.board) + QLatin1Char(')');
        named << name;
    }
    QString text = named.join(QStringLiteral(", "));
    // Whatever the loop did not name is counted: with 9 held, six are named and the text ends in "
    // and 3 more"; with exactly 6 nothing is added.
    if (n > named.size())
        text += QStringLiteral(" and %1 more").arg(n - named.size());
    return text;
}

QSet<qint64> HeldRequestsState::entryIds() const
{
    QSet<qint64> ids;
    for (const CardRequest& request : m_gate.held())
        if (request.entry)
            ids.insert(qint64(request.entry));
    return ids;
}

void HeldRequestsState::printAll()
{
    m_gate.printAll();
}

void HeldRequestsState::discard()
{
    m_gate.discard();
}
