#pragma once

#include <QString>

// The user's folders by the XDG base-directory rules, read from the process
// environment: a variable that is unset, empty or not an absolute path is
// ignored in favour of its default.

// $XDG_STATE_HOME, else ~/.local/state.
QString userStateFolder();

// $XDG_RUNTIME_DIR, else a folder of this user's own under the temporary
// folder (a session without a runtime folder, such as a bare CI container).
QString userRuntimeFolder();

// The station's own folder under either of them.
inline const QString StationFolderName = QStringLiteral("brindlecot-print-station");
