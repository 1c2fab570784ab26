// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

// Words for what CUPS reports, as a scorer at the hall should read them.

// Why a printer cannot print now, from its IPP printer-state and
// printer-state-reasons; empty while it can. Warnings ("media-low-warning")
// do not stop a card and are left out.
QString printerProblemText(int printerState, const QStringList& reasons);

// Why a job did not complete, from its IPP job-state (stopped, canceled or
// aborted) and job-state-reasons.
QString jobFailureText(int jobState, const QStringList& reasons);
