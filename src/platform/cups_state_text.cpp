// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_state_text.h"

#include <cups/ipp.h>

namespace {

// The keyword without its severity suffix; empty for one that does not stop
// printing. "-report" is only news, except that CUPS reports an unreachable
// printer as "offline-report".
QString stoppingKeyword(QString reason)
{
    // Both checks need the raw keyword, so they come before any suffix is cut: "media-low-warning"
    // and "none" give an empty string, which the caller skips.
    if (reason.endsWith(QLatin1String("-warning")) || reason == QLatin1String("none"))
        return {};
    // Returns for every "-report" keyword, so "toner-low-report" is dropped while "offline-report"
    // becomes the "offline" that wordsFor knows.
    if (reason.endsWith(QLatin1String("-report")))
        return reason == QLatin1String("offline-report") ? QStringLiteral("offline") : QString();
    if (reason.endsWith(QLatin1String("-error")))
        reason.chop(int(qstrlen("-error")));
    // A keyword with no known suffix arrives here unchanged and so counts as stopping, just as
    // "media-jam-error" does once cut to "media-jam".
    return reason;
}

// Matches whole keywords exactly, so it depends on stoppingKeyword having removed the suffix
// first.
QString wordsFor(const QString& keyword)
{
    if (keyword == QLatin1String("paused"))
        return QStringLiteral("the printer is paused");
    if (keyword == QLatin1String("media-empty") || keyword == QLatin1String("media-needed"))
        return QStringLiteral("out of paper");
    if (keyword == QLatin1String("media-jam"))
        return QStringLiteral("paper jam");
    if (keyword == QLatin1String("offline") || keyword == QLatin1String("shutdown"))
        return QStringLiteral("the printer is offline");
    if (keyword == QLatin1String("door-open") || keyword == QLatin1String("cover-open"))
        return QStringLiteral("a cover is open");
    if (keyword == QLatin1String("toner-empty") || keyword == QLatin1String("marker-supply-empty"))
        return QStringLiteral("out of ink or toner");
    // An unlisted keyword is still shown rather than lost: "spool-area-full" reads "the printer
    // reports spool-area-full".
    return QStringLiteral("the printer reports ") + keyword;
}

} // namespace

QString printerProblemText(int printerState, const QStringList& reasons)
{
    QStringList words;
    for (const QString& reason : reasons) {
        const QString keyword = stoppingKeyword(reason);
        // CUPS notes its own housekeeping with these while the printer works.
        if (keyword.isEmpty() || keyword == QLatin1String("connecting-to-device")
            || keyword.startsWith(QLatin1String("cups-")) || keyword == QLatin1String("moving-to-paused"))
            continue;
        const QString text = wordsFor(keyword);
        // Compares the wording, not the keyword: "media-empty-error" and "media-needed-error"
        // together give "out of paper" once.
        if (!words.contains(text))
            words << text;
    }
    // The state counts only when no reason produced words. A stopped printer with just "none"
    // still gets a text, while an idle one with "media-jam-error" is reported by its reason alone.
    if (words.isEmpty() && printerState == IPP_PSTATE_STOPPED)
        words << QStringLiteral("the printer is stopped");
    return words.join(QStringLiteral("; "));
}

QString jobFailureText(int jobState, const QStringList& reasons)
{
    QString text;
    switch (jobState) {
    case IPP_JSTATE_STOPPED: text = QStringLiteral("the job was stopped"); break;
    case IPP_JSTATE_CANCELED: text = QStringLiteral("the job was canceled"); break;
    case IPP_JSTATE_ABORTED: text = QStringLiteral("the print service aborted the job"); break;
    // Any other state, even a completed one, gets this wording, so the caller must pass only jobs
    // that failed.
    default: text = QStringLiteral("the job did not complete"); break;
    }
    QStringList named;
    // Reasons stay as raw keywords here, suffix included. An aborted job with
    // "job-completed-with-errors" and "document-format-error" reads "the print service aborted the
    // job (document-format-error)".
    for (const QString& reason : reasons)
        if (reason != QLatin1String("none") && !reason.startsWith(QLatin1String("job-completed")))
            named << reason;
    if (!named.isEmpty())
        text += QStringLiteral(" (") + named.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}
