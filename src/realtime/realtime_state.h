// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <memory>
#include <optional>

// Why an opening failed. Transport-level failures (the name does not resolve,
// the connection is refused or reset, the network is unreachable) are the
// ones worth reconnecting for; the others would fail the same way again.
struct RealtimeError
{
    enum class Kind {
        HostNotFound,
        ConnectionRefused,
        ConnectionReset,
        NetworkUnreachable,
        Tls,
        UpgradeRefused,
        OpeningTimeout,
        Other,
    };

    Kind kind = Kind::Other;
    QString message;
    // Where it happened: the URL and the stage of the opening.
    QString trace;

    bool isTransportLevel() const;
};

QString realtimeErrorKindName(RealtimeError::Kind kind);

// One report of a socket's condition.
struct RealtimeState
{
    enum class Kind { Connecting, Connected, Reconnecting, Reconnected, Disconnecting, Disconnected };

    Kind kind = Kind::Connecting;
    // Disconnected only.
    std::optional<int> closeCode;
    std::optional<QString> closeReason;
    // Errors are shared, not copied: two states carry the same error only when
    // they came from the same failure.
    std::shared_ptr<const RealtimeError> error;

    static RealtimeState of(Kind kind) { return RealtimeState{kind, {}, {}, {}}; }
    static RealtimeState disconnected(std::optional<int> code, std::optional<QString> reason,
                                      std::shared_ptr<const RealtimeError> error = {})
    {
        return RealtimeState{Kind::Disconnected, code, std::move(reason), std::move(error)};
    }

    bool isPlainDisconnected() const { return kind == Kind::Disconnected && !closeCode && !closeReason && !error; }
    bool isOpen() const { return kind == Kind::Connected || kind == Kind::Reconnected; }

    // Compact text for logs and test expectations, e.g. "disconnected(1006,\"connection timeout\")".
    QString toString() const;

    friend bool operator==(const RealtimeState& a, const RealtimeState& b)
    {
        if (a.kind != b.kind)
            return false;
        if (a.kind != Kind::Disconnected)
            return true;
        return a.closeCode == b.closeCode && a.closeReason == b.closeReason && a.error == b.error;
    }
    friend bool operator!=(const RealtimeState& a, const RealtimeState& b) { return !(a == b); }
};

QString realtimeStateKindName(RealtimeState::Kind kind);
