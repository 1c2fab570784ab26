// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_record.h"

#include "core/json_text.h"

namespace {

// Turns a record into the words, tone and JSON that the history shows, and turns stored names back
// into values. The state word is worked out from the outcome first and the job state second; the
// tone and the JSON both build on that word, so a change to its wording reaches them too. Each
// lookup by name runs through the function that writes the names, which keeps the two directions
// in step. Job names likewise go out and come back in one exact spelling.
QString isoText(const QDateTime& at)
{
    return at.isValid() ? at.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace

QString PrintRecord::interruptedText()
{
    return QStringLiteral("Not printed: the station stopped before this card was sent");
}

QString PrintRecord::foundText()
{
    return QStringLiteral("Sent: CUPS had taken this card when the station stopped");
}

// Entry 1234 gives "Card 1234". Zero or a negative id gives the bare "Card", which
// entryOfJobName() reads as 0, so such a job is never matched to an entry.
QString PrintRecord::jobNameFor(qint64 id)
{
    return id > 0 ? QStringLiteral("Card %1").arg(id) : QStringLiteral("Card");
}

qint64 PrintRecord::entryOfJobName(const QString& jobName)
{
    // The trailing space is part of the prefix: "Card" alone and "Cards 5" both fail here.
    static const QString prefix = QStringLiteral("Card ");
    if (!jobName.startsWith(prefix))
        return 0;
    const QStringView digits = QStringView(jobName).mid(prefix.size());
    // Only the station's own spelling: "Card 012" or "Card +12" came from
    // someone else.
    if (digits.isEmpty() || digits.front() == QLatin1Char('0'))
        return 0;
    // QChar::isDigit() also accepts the decimal digits of other scripts, so the bound of 127 keeps
    // this to ASCII 0 to 9.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    // Digits alone can still be too large: "Card 9223372036854775808" is one past the qint64
    // limit, so the conversion fails and the answer is 0.
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    return ok ? id : 0;
}

// The order of the tests decides. An outcome named in the first group wins over any job state, so
// a Failed entry stays "Failed" even if its job state says "completed".
QString PrintRecord::stateWord() const
{
    if (outcome == Outcome::Failed)
        return QStringLiteral("Failed");
    if (outcome == Outcome::Interrupted)
        return QStringLiteral("Interrupted");
    if (outcome == Outcome::Held)
        return QStringLiteral("Held");
    if (outcome == Outcome::Discarded)
        return QStringLiteral("Discarded");
    if (outcome == Outcome::Refused)
        return QStringLiteral("Refused");
    if (outcome == Outcome::Dropped)
        return QStringLiteral("Dropped");
    if (outcome == Outcome::Elsewhere)
        return QStringLiteral("For ") + remark;
    if (outcome == Outcome::Unconfirmed)
        return QStringLiteral("Not confirmed");
    // Only Pending, Printed and Queued get this far, and for them a known final job state replaces
    // the first answer: Printed with "completed" reads "Printed", while Printed with an empty or
    // other state falls through to "Sent".
    if (jobState == QLatin1String("completed"))
        return QStringLiteral("Printed");
    if (jobState == QLatin1String("aborted"))
        return QStringLiteral("Aborted");
    if (jobState == QLatin1String("canceled"))
        return QStringLiteral("Canceled");
    if (jobState == QLatin1String("stopped"))
        return QStringLiteral("Stopped");
    // CUPS forgot the job before anyone saw it end: it may well have printed.
    if (jobState == QLatin1String("unknown"))
        return QStringLiteral("Unknown");
    switch (outcome) {
    case Outcome::Queued: return QStringLiteral("Queued");
    case Outcome::Printed:
        // Taken by CUPS; the printer has not finished it (or no one knows).
        return QStringLiteral("Sent");
    // Only Pending is left here.
    default: return QStringLiteral("Sending");
    }
}

// Compares the words of stateWord(), so a word changed there must be changed here as well, or its
// entry silently turns red.
Tone PrintRecord::stateTone() const
{
    const QString word = stateWord();
    if (word == QLatin1String("Printed"))
        return Tone::Green;
    if (word == QLatin1String("Queued") || word == QLatin1String("Held"))
        return Tone::Orange;
    if (word == QLatin1String("Sent"))
        return Tone::Blue;
    // Elsewhere is tested by its outcome because its word ends in the remark and so has no fixed
    // text.
    if (word == QLatin1String("Sending") || word == QLatin1String("Unknown") || word == QLatin1String("Dropped")
        || word == QLatin1String("Discarded") || outcome == Outcome::Elsewhere)
        return Tone::Grey;
    // Red is what remains: failed, interrupted, refused, not confirmed, aborted, canceled or
    // stopped.
    return Tone::Red;
}

QString PrintRecord::sourceName(Source source)
{
    switch (source) {
    case Source::Sample: return QStringLiteral("sample");
    case Source::Reprint: return QStringLiteral("reprint");
    default: return QStringLiteral("whisper");
    }
}

std::optional<PrintRecord::Source> PrintRecord::sourceNamed(const QString& name)
{
    // A new source must be added to this list as well as to sourceName(), or its name is written
    // but not recognised when read back.
    for (Source s : {Source::Whisper, Source::Sample, Source::Reprint})
        if (sourceName(s) == name)
            return s;
    return std::nullopt;
}

QString PrintRecord::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Printed: return QStringLiteral("printed");
    case Outcome::Queued: return QStringLiteral("queued");
    case Outcome::Failed: return QStringLiteral("failed");
    case Outcome::Interrupted: return QStringLiteral("interrupted");
    case Outcome::Held: return QStringLiteral("held");
    case Outcome::Discarded: return QStringLiteral("discarded");
    case Outcome::Refused: return QStringLiteral("refused");
    case Outcome::Dropped: return QStringLiteral("dropped");
    case Outcome::Elsewhere: return QStringLiteral("elsewhere");
    case Outcome::Unconfirmed: return QStringLiteral("unconfirmed");
    default: return QStringLiteral("pending");
    }
}

std::optional<PrintRecord::Outcome> PrintRecord::outcomeNamed(const QString& name)
{
    // The match is exact, case included: "held" is found, "Held" gives nullopt. An outcome left
    // out of this list could not be read back either.
    for (Outcome o : {Outcome::Pending, Outcome::Printed, Outcome::Queued, Outcome::Failed, Outcome::Interrupted,
                      Outcome::Held, Outcome::Discarded, Outcome::Refused, Outcome::Dropped, Outcome::Elsewhere,
                      Outcome::Unconfirmed})
        if (outcomeName(o) == name)
            return o;
    return std::nullopt;
}

nlohmann::ordered_json PrintRecord::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["kind"] = "card";
    j["id"] = id;
    j["arrived_at"] = isoText(arrivedAt).toStdString();
    j["source"] = sourceName(source).toStdString();
    j["game_name"] = gameName.toStdString();
    j["printer_name"] = printerName.toStdString();
    j["printer_url"] = printerUrl.toStdString();
    j["cups_job_id"] = cupsJobId;
    j["outcome"] = outcomeName(outcome).toStdString();
    j["outcome_text"] = outcomeText.toStdString();
    // Null means no state is known yet, which a reader can tell from any real state.
    j["job_state"] = jobState.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(jobState.toStdString());
    j["job_state_at"] =
        jobStateAt.isValid() ? nlohmann::ordered_json(isoText(jobStateAt).toStdString()) : nlohmann::ordered_json();
    // Derived, not stored, and it can differ from "outcome": a card whose outcome is "printed" has
    // the state "Sent" until its job completes.
    j["state"] = stateWord().toStdString();
    j["remark"] = remark.toStdString();
    j["sender_id"] = senderId.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(senderId.toStdString());
    j["sender_name"] = senderName.toStdString();
    j["route"] = route.toStdString();
    j["late"] = late;
    // The game as received; a stored text that no longer reads stays text.
    if (const auto parsed = parseJsonText(game))
        j["game"] = *parsed;
    else
        j["game"] = game.toStdString();
    return j;
}
