// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

class PreferencesStore;
class QQuickWindow;

// The station's window where the user left it: its size, position and
// whether it was maximised, kept in the preferences ("window", as
// "x y width height maximised") and given back at the next start. A first
// start opens at a desktop size, not a phone's.
class WindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacement(PreferencesStore& preferences, QObject* parent = nullptr);

    struct Placement
    {
        QRect geometry;
        bool maximised = false;
    };
    // About two thirds of the screen's free area, at least 960×700 where
    // that fits, centred.
    static QRect firstGeometry(const QRect& available);
    // The stored text read back; none when it is not one.
    static std::optional<Placement> read(const QString& text);
    static QString write(const Placement& placement);

    // Places `window` as stored (kept on its screen's free area), else at
    // the first size, and from then on keeps what the user makes of it.
    void manage(QQuickWindow* window);
    // Stores the window's placement now rather than after the pause.
    void storeNow();

private:
    void noteChange();

    PreferencesStore& m_preferences;
    QPointer<QQuickWindow> m_window;
    QTimer m_pause;
    QRect m_normalGeometry;
};
