// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/channel_seal.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdint>
#include <limits>

namespace {

// The stretching of the code into the key: paid once per code set (a few
// hundredths of a second), and by a guesser once per guess, which makes a
// search through every 8-character code of letters and digits take years
// rather than minutes.
constexpr int KeyIterations = 20000;
const QByteArray KeySalt = QByteArrayLiteral("com.brindlecot.PrintStation venue code");

constexpr std::size_t NonceLength = 16;
constexpr std::size_t MacLength = 64;
// Beyond what a double holds exactly: a JavaScript peer could not have
// written it, and nothing larger is needed for a time or a counter.
constexpr std::int64_t MaxSealNumber = (std::int64_t(1) << 53);

bool isLowerHex(const std::string& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A whole number in [0, MaxSealNumber], or none; never throws.
std::optional<std::int64_t> boundedNumber(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= std::uint64_t(MaxSealNumber))
            return std::int64_t(n);
    } else if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0 && n <= MaxSealNumber)
            return n;
    }
    return std::nullopt;
}

// Comparing in time independent of where the texts differ, so a forger
// learns nothing from how long a refusal took.
bool sameText(const std::string& a, const QByteArray& b)
{
    if (a.size() != std::size_t(b.size()))
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[qsizetype(i)]);
    return difference == 0;
}

QString reasonOf(ChannelSeal::Verdict verdict)
{
    switch (verdict) {
    case ChannelSeal::Verdict::Unsealed:
        return QStringLiteral("not sealed with a venue code");
    case ChannelSeal::Verdict::Forged:
        return QStringLiteral("sealed with another venue code or altered");
    case ChannelSeal::Verdict::Stale:
        return QStringLiteral("sealed more than 5 minutes off this station's clock");
    case ChannelSeal::Verdict::Replayed:
        return QStringLiteral("replayed (a copy of one already received)");
    case ChannelSeal::Verdict::Accepted:
        break;
    }
    return {};
}

} // namespace

ChannelSeal::ChannelSeal(std::function<qint64()> wallClockMs)
    : m_wallClockMs(wallClockMs ? std::move(wallClockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_nonce(QStringLiteral("%1")
                  .arg(QRandomGenerator::system()->generate64(), int(NonceLength), 16, QLatin1Char('0'))
                  .toStdString())
{ }

void ChannelSeal::setCode(const QString& code)
{
    m_key = code.isEmpty() ? QByteArray()
                           : QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), KeySalt,
                                                                KeyIterations, 32);
    // Counters heard under another code say nothing about this one's.
    m_sessions.clear();
}

// The event's name, the seal's fields and the payload as one compact JSON
// array whose objects have their keys sorted: unambiguous, and the same on
// every station whatever order a relay left the members in.
QByteArray ChannelSeal::macOf(const QString& eventName, qint64 t, qint64 n, const std::string& s,
                              const Json& payload) const
{
    nlohmann::json content = payload; // std::map members: sorted at every level
    content.erase(SealMember);
    const nlohmann::json covered = nlohmann::json::array({eventName.toStdString(), t, n, s, std::move(content)});
    const std::string text = covered.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), m_key, QCryptographicHash::Sha256)
        .toHex();
}

Json ChannelSeal::seal(const QString& eventName, Json payload)
{
    if (!hasCode() || !payload.is_object())
        return payload;
    payload.erase(SealMember);
    const qint64 t = m_wallClockMs();
    const qint64 n = ++m_counter;
    const QByteArray mac = macOf(eventName, t, n, m_nonce, payload);
    payload[SealMember] = Json{{"t", t}, {"n", n}, {"s", m_nonce}, {"mac", mac.toStdString()}};
    return payload;
}

ChannelSeal::Verdict ChannelSeal::open(const QString& eventName, const Json& payload)
{
    if (!hasCode())
        return Verdict::Accepted;
    if (!payload.is_object())
        return Verdict::Unsealed;
    const auto sealAt = payload.find(SealMember);
    if (sealAt == payload.end())
        return Verdict::Unsealed;
    const Json& seal = *sealAt;
    if (!seal.is_object())
        return Verdict::Forged;
    const auto tAt = seal.find("t");
    const auto nAt = seal.find("n");
    const auto sAt = seal.find("s");
    const auto macAt = seal.find("mac");
    if (tAt == seal.end() || nAt == seal.end() || sAt == seal.end() || macAt == seal.end())
        return Verdict::Forged;
    const std::optional<std::int64_t> t = boundedNumber(*tAt);
    const std::optional<std::int64_t> n = boundedNumber(*nAt);
    if (!t || !n || *n < 1 || !sAt->is_string() || !macAt->is_string())
        return Verdict::Forged;
    // Sizes first: a hostile text is never copied, however long.
    if (sAt->get_ref<const std::string&>().size() != NonceLength
        || macAt->get_ref<const std::string&>().size() != MacLength)
        return Verdict::Forged;
    const std::string& s = sAt->get_ref<const std::string&>();
    const std::string& mac = macAt->get_ref<const std::string&>();
    if (!isLowerHex(s) || !sameText(mac, macOf(eventName, *t, *n, s, payload)))
        return Verdict::Forged;

    // Both are whole numbers from 0 up, so the difference cannot overflow.
    const qint64 now = m_wallClockMs();
    if (*t > now + MaxClockDifferenceMs || now - *t > MaxClockDifferenceMs)
        return Verdict::Stale;

    auto session = m_sessions.begin();
    while (session != m_sessions.end() && session->nonce != s)
        ++session;
    if (session != m_sessions.end()) {
        if (*n <= session->highest)
            return Verdict::Replayed;
        session->highest = *n;
        m_sessions.splice(m_sessions.begin(), m_sessions, session);
        return Verdict::Accepted;
    }
    m_sessions.push_front(Session{s, *n});
    if (m_sessions.size() > MaxSessions)
        m_sessions.pop_back();
    return Verdict::Accepted;
}

std::optional<QString> ChannelSeal::refusalLine(Verdict verdict, qint64 nowMs)
{
    if (verdict == Verdict::Accepted)
        return std::nullopt;
    ++m_unsaid[std::size_t(verdict)];
    if (m_lastLineMs && nowMs >= *m_lastLineMs && nowMs - *m_lastLineMs < RefusalLineSpacingMs)
        return std::nullopt;
    m_lastLineMs = nowMs;

    int total = 0;
    QStringList parts;
    for (std::size_t i = 0; i < m_unsaid.size(); ++i) {
        if (m_unsaid[i] == 0)
            continue;
        total += m_unsaid[i];
        parts << QStringLiteral("%1 %2").arg(m_unsaid[i]).arg(reasonOf(Verdict(i)));
    }
    m_unsaid.fill(0);
    if (total == 1)
        return QStringLiteral("Station message ignored: ") + reasonOf(verdict);
    return QStringLiteral("Station messages ignored: %1 (%2 since the last such line)")
        .arg(parts.join(QStringLiteral("; ")))
        .arg(total);
}
