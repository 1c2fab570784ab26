// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/cups_connection.h"
#include "platform/print_service.h"

#include <QString>

// The scheduler's jobs on every queue, ended ones included (one Get-Jobs,
// which-jobs "all", and Get-Job-Attributes for each ended job whose name
// Get-Jobs left out), with the attributes a start matches a card's entry by.
// Blocks: call it on a worker.
JobListing listCupsJobs(const CupsConnection& connection);

// Cancels one job; false with CUPS's text in `error` when it would not.
// Blocks: call it on a worker.
bool cancelCupsJob(const CupsConnection& connection, const QString& printerUrl, int jobId, std::string& error);
