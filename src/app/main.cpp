// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station_main.h"

#include <QtQml/qqmlextensionplugin.h>

// The station's QML module is linked in statically; this brings in its plugin.
Q_IMPORT_QML_PLUGIN(Brindlecot_StationPlugin)

int main(int argc, char** argv)
{
    return stationMain(argc, argv);
}
