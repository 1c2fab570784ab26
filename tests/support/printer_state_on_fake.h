#pragma once

#include "manual_timers.h"
#include "platform/preferences_store.h"
#include "printers/printer_state.h"
#include "recording_print_service.h"

#include <QTemporaryDir>

#include <memory>

// A PrinterState on the recording print service, with real preferences in a
// folder of its own and notices on a manual clock.
struct PrinterStateOnFake
{
    PrinterStateOnFake() { reset(); }

    // A fresh store and state over the same preferences file (a restart).
    void reset()
    {
        state.reset();
        prefs.reset(); // its writes land before the next start reads the file
        prefs = std::make_unique<PreferencesStore>(prefsFile());
        state = std::make_unique<PrinterState>(service, *prefs, notices);
    }
    QString prefsFile() const { return dir.filePath("preferences.json"); }

    QTemporaryDir dir;
    ManualTimers timers;
    NoticeQueue notices{timers};
    RecordingPrintService service;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<PrinterState> state;
};
