// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/diagnostics.h"

#include <QStringList>

// Collects the diagnostic lines written while it is alive.
class DiagnosticCapture
{
public:
    DiagnosticCapture()
    {
        // The listener holds `this`, which is why the object must not be copied. The listener it
        // replaces is kept for the destructor.
        m_previous = Diagnostics::setListener([this](const QString& l) { lines << l; });
    }
    // Puts the earlier listener back, so nested captures must end in the reverse order of their
    // creation.
    ~DiagnosticCapture() { Diagnostics::setListener(std::move(m_previous)); }
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    // Matches a whole line exactly; use anyStartsWith() for lines with a variable ending.
    bool contains(const QString& line) const { return lines.contains(line); }
    bool anyStartsWith(const QString& prefix) const
    {
        for (const QString& l : lines)
            if (l.startsWith(prefix))
                return true;
        return false;
    }

    QStringList lines;

private:
    Diagnostics::Listener m_previous;
};
