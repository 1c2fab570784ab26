// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "home/tray_icon.h"

#include <QByteArray>
#include <QColor>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusServiceWatcher;

// One picture of the icon, as the tray protocol carries it: ARGB32 pixels in
// network byte order.
struct TrayPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using TrayPixmaps = QList<TrayPixmap>;
struct TrayToolTip
{
    QString iconName;
    TrayPixmaps pixmaps;
    QString title;
    QString text;
};
Q_DECLARE_METATYPE(TrayPixmap)
Q_DECLARE_METATYPE(TrayToolTip)
QDBusArgument& operator<<(QDBusArgument& arg, const TrayPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& arg, TrayPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& arg, const TrayToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& arg, TrayToolTip& tip);

// The tray icon as a StatusNotifierItem on the session bus: the tray of KDE
// Plasma, of Xfce's and LXQt's panels, and of GNOME with the AppIndicator
// extension (Debian's default GNOME has none: nothing is shown there). It
// needs neither QtWidgets nor a QApplication, which the station does without.
// The item is offered only while a tray host's watcher is on the bus, and
// again whenever one appears.
class StatusNotifierTray : public QObject, public TrayIcon
{
    Q_OBJECT
public:
    static inline const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString ItemPath = QStringLiteral("/StatusNotifierItem");

    // `colourOf`: the theme's solid colour of a tone.
    StatusNotifierTray(const QDBusConnection& bus, std::function<QColor(Tone)> colourOf, QObject* parent = nullptr);
    ~StatusNotifierTray() override;

    void show(Tone tone, const QString& title, const QString& text) override;
    void hide() override;

    // The item's own name on the bus while it is offered to a tray; empty
    // otherwise.
    QString offeredAs() const { return m_offered ? m_service : QString(); }

    // What the item shows, read by the tray over the bus.
    TrayPixmaps pixmaps() const { return m_pixmaps; }
    TrayToolTip toolTip() const { return {QString(), m_pixmaps, m_title, m_text}; }
    QString title() const { return m_title; }

    // A square in `colour` with a rounded edge, at the sizes trays ask for.
    static TrayPixmaps pixmapsOf(const QColor& colour);

Q_SIGNALS:
    // Clicked in the tray: the window is wanted back.
    void activated();
    // Inside the bus's item, for the tray's sake.
    void newIcon();
    void newToolTip();
    void newTitle();

private:
    void offer();
    void withdraw();

    QDBusConnection m_bus;
    std::function<QColor(Tone)> m_colourOf;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_service;
    bool m_wanted = false; // shown, as far as the station is concerned
    bool m_offered = false; // registered with a tray's watcher
    bool m_exported = false;
    std::optional<Tone> m_tone;
    QString m_title;
    QString m_text;
    TrayPixmaps m_pixmaps;
};

// org.kde.StatusNotifierItem on the tray's object.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(TrayPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ iconName)
    Q_PROPERTY(TrayPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ iconName)
    Q_PROPERTY(TrayPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ iconName)
    Q_PROPERTY(TrayToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit StatusNotifierItemAdaptor(StatusNotifierTray* tray);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("com.brindlecot.PrintStation"); }
    QString title() const { return m_tray->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return QString(); }
    TrayPixmaps iconPixmap() const { return m_tray->pixmaps(); }
    TrayPixmaps noPixmaps() const { return {}; }
    TrayToolTip toolTip() const { return m_tray->toolTip(); }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierTray* m_tray;
};
