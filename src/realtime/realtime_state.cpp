// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_state.h"

#include <QStringList>

// Sorts opening errors into transport-level ones and the rest, and gives error and state kinds
// fixed lower-case names. toString builds on both name functions, so changing a name also changes
// its text. Nothing here keeps state of its own. The switches list each enumerator and have no
// default, so a compiler with switch warnings on points out a new kind that has no case yet.
bool RealtimeError::isTransportLevel() const
{
    switch (kind) {
    case Kind::HostNotFound:
    case Kind::ConnectionRefused:
    case Kind::ConnectionReset:
    case Kind::NetworkUnreachable: return true;
    case Kind::Tls:
    case Kind::UpgradeRefused:
    case Kind::OpeningTimeout:
    case Kind::Other: return false;
    }
    // Reached only by a value that is none of the enumerators; it then counts as not
    // transport-level.
    return false;
}

QString realtimeErrorKindName(RealtimeError::Kind kind)
{
    switch (kind) {
    case RealtimeError::Kind::HostNotFound: return QStringLiteral("host not found");
    case RealtimeError::Kind::ConnectionRefused: return QStringLiteral("connection refused");
    case RealtimeError::Kind::ConnectionReset: return QStringLiteral("connection reset");
    case RealtimeError::Kind::NetworkUnreachable: return QStringLiteral("network unreachable");
    case RealtimeError::Kind::Tls: return QStringLiteral("tls");
    case RealtimeError::Kind::UpgradeRefused: return QStringLiteral("upgrade refused");
    case RealtimeError::Kind::OpeningTimeout: return QStringLiteral("opening timeout");
    case RealtimeError::Kind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

QString realtimeStateKindName(RealtimeState::Kind kind)
{
    switch (kind) {
    case RealtimeState::Kind::Connecting: return QStringLiteral("connecting");
    case RealtimeState::Kind::Connected: return QStringLiteral("connected");
    case RealtimeState::Kind::Reconnecting: return QStringLiteral("reconnecting");
    case RealtimeState::Kind::Reconnected: return QStringLiteral("reconnected");
    case RealtimeState::Kind::Disconnecting: return QStringLiteral("disconnecting");
    case RealtimeState::Kind::Disconnected: return QStringLiteral("disconnected");
    }
    return {};
}

// Details follow the name only for a disconnection that carries some. Code and reason keep their
// places, with "-" for an absent one, so an error alone reads disconnected(-,-,error:tls). A
// reason that is set but empty prints as "" and stays distinct from an absent one.
QString RealtimeState::toString() const
{
    QString text = realtimeStateKindName(kind);
    if (kind != Kind::Disconnected || isPlainDisconnected())
        return text;
    QStringList parts;
    parts << (closeCode ? QString::number(*closeCode) : QStringLiteral("-"));
    parts << (closeReason ? QLatin1Char('"') + *closeReason + QLatin1Char('"') : QStringLiteral("-"));
    if (error)
        parts << QStringLiteral("error:") + realtimeErrorKindName(error->kind);
    return text + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}
