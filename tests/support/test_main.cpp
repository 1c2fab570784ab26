// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The station's QML module, linked in statically as in the executable.
Q_IMPORT_QML_PLUGIN(Brindlecot_StationPlugin)

// Every test binary gets a Qt application (offscreen unless a display is
// chosen) so that event-loop code, QML and fonts work without a window server.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
