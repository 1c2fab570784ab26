// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/card_dispatch.h"
#include "desk/card_ledger.h"
#include "home/printer_state.h"
#include "manual_timers.h"
#include "platform/preferences_store.h"
#include "recording_print_service.h"

#include <QTemporaryDir>

#include <memory>

// The session's printers (a CardDispatch) on the recording print service,
// with the printer card's view over them, real preferences in a folder of
// their own and notices on a manual clock.
struct PrinterStateOnFake
{
    PrinterStateOnFake() { reset(); }

    // A fresh store and dispatch over the same preferences file (a restart).
    void reset()
    {
        view.reset();
        state.reset();
        prefs.reset(); // its writes land before the next start reads the file
        prefs = std::make_unique<PreferencesStore>(prefsFile());
        state = std::make_unique<CardDispatch>(service, *prefs, notices, ledger);
        view = std::make_unique<PrinterState>(*state, notices);
    }
    QString prefsFile() const { return dir.filePath("preferences.json"); }

    QTemporaryDir dir;
    ManualTimers timers;
    NoticeQueue notices{timers};
    RecordingPrintService service;
    CardLedger ledger;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<CardDispatch> state;
    std::unique_ptr<PrinterState> view;
};
