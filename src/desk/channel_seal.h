// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/json_text.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <list>
#include <optional>
#include <string>

// Every member of the account's channel is the account itself, so any browser
// tab signed in to it can send the stations' client events (announcements,
// acknowledgements) and so decide which station prints. A venue code typed
// into each station of the venue, and nowhere else, keys an HMAC on each of
// those events; the others open it and ignore what the code did not seal.
//
// A seal is the payload's member "seal": {"t": wall clock ms, "n": this
// object's counter, "s": this object's session nonce, "mac": hex HMAC-SHA256}.
// The MAC covers the event's name, t, n, s and the payload without "seal" in
// a canonical form (keys sorted at every level, compact), so a relay that
// reorders members changes nothing, while any change of a value, or moving
// a sealed payload to another event, is a forgery. The time bounds a replay
// to five minutes and the counter, per session, ends it: a station that
// restarts is a new session, and a copy of an event it sent is refused.
//
// The code itself is stretched (PBKDF2) into the HMAC's key: the seals are
// seen by every member of the channel, so a short code must cost an
// offline guesser dearly.
class ChannelSeal
{
public:
    enum class Verdict
    {
        Accepted,
        Unsealed,
        Forged,
        Stale,
        Replayed,
    };

    // A seal further than this from this station's clock is refused, so
    // stations sealing for each other need clocks within five minutes.
    static constexpr qint64 MaxClockDifferenceMs = 5 * 60 * 1000;
    // The sessions whose counters are remembered; the least recently heard
    // goes first.
    static constexpr std::size_t MaxSessions = 64;
    // A refusal is said in the diagnostics at most this often.
    static constexpr qint64 RefusalLineSpacingMs = 60 * 1000;
    static inline const std::string SealMember = "seal";

    // `wallClockMs`: ms since the epoch; default the system's clock.
    explicit ChannelSeal(std::function<qint64()> wallClockMs = {});

    // An empty code: none, and events go and are taken unsealed.
    void setCode(const QString& code);
    bool hasCode() const { return !m_key.isEmpty(); }

    // The payload with its seal, when there is a code; else as it was.
    // A payload that is not an object cannot carry a seal and goes as it was.
    Json seal(const QString& eventName, Json payload);
    // Whether an event heard on the channel is to be believed. Only the seal
    // is looked at; the payload's own members are its reader's to check.
    Verdict open(const QString& eventName, const Json& payload);

    // The diagnostic line for a refused event, at most one a minute: the
    // first refusal is said at once, those that follow within the minute are
    // counted into the next line. None for an accepted event.
    std::optional<QString> refusalLine(Verdict verdict, qint64 nowMs);

private:
    struct Session
    {
        std::string nonce;
        qint64 highest = 0;
    };
    QByteArray macOf(const QString& eventName, qint64 t, qint64 n, const std::string& s, const Json& payload) const;

    std::function<qint64()> m_wallClockMs;
    QByteArray m_key;
    std::string m_nonce;
    qint64 m_counter = 0;
    // Most recently heard first.
    std::list<Session> m_sessions;

    std::optional<qint64> m_lastLineMs;
    std::array<int, 5> m_unsaid{}; // refusals since the last line, by verdict
};
