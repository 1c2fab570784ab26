// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/status_notifier_tray.h"

#include "core/log_categories.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {
// Publishes the tray icon as an object on the bus and offers it to the tray's watcher. show()
// stores the look and signals what changed; the adaptor passes those signals to the bus and
// answers the tray's reads from the stored values. Two flags drive the rest: m_wanted is what the
// station asked for, m_offered whether the item has been put to a watcher. When a watcher appears,
// a wanted item is offered anew. The order in offer() matters: the object is exported first, then
// the name is taken, and only then is the watcher told, so a tray that reads at once finds
// everything in place.
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
} // namespace

// The fields' order is the wire format, (iiay): width, height, bytes. The reading operator must
// keep the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const TrayPixmap& pixmap)
{
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TrayPixmap& pixmap)
{
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.argb;
    arg.endStructure();
    return arg;
}

// On the wire this is (sa(iiay)ss), the pictures nested as an array of the structure above.
QDBusArgument& operator<<(QDBusArgument& arg, const TrayToolTip& tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.pixmaps << tip.title << tip.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TrayToolTip& tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    arg.endStructure();
    return arg;
}

// The process id keeps the names of two stations on one bus apart: process 4242 takes
// org.kde.StatusNotifierItem-4242-1.
StatusNotifierTray::StatusNotifierTray(const QDBusConnection& bus, std::function<QColor(Tone)> colourOf,
                                       QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_colourOf(std::move(colourOf))
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()))
{
    // QtDBus can only send types it knows, so these are registered before the item can be
    // exported. The list is a type of its own and needs its own call.
    qDBusRegisterMetaType<TrayPixmap>();
    qDBusRegisterMetaType<TrayPixmaps>();
    qDBusRegisterMetaType<TrayToolTip>();
    if (!m_bus.isConnected())
        return;
    // Owned by this object as its child, which is also how registerObject finds it when it exports
    // adaptors.
    new StatusNotifierItemAdaptor(this);
    // A tray that starts (or restarts) after the station still gets the icon.
    m_watcher = new QDBusServiceWatcher(WatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // A new watcher knows nothing of an earlier offer, so the flag is cleared and the item is
        // put to it again.
        m_offered = false;
        if (m_wanted)
            offer();
    });
}

StatusNotifierTray::~StatusNotifierTray()
{
    withdraw();
}

TrayPixmaps StatusNotifierTray::pixmapsOf(const QColor& colour)
{
    TrayPixmaps pixmaps;
    for (const int size : {16, 22, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The corner grows with the picture: a radius of 2 at 16 pixels, 6 at 48. The inset of one
        // pixel leaves a clear margin, so the 16 pixel picture holds a square of 14.
        const qreal edge = size / 8.0;
        painter.drawRoundedRect(QRectF(0, 0, size, size).adjusted(1, 1, -1, -1), edge, edge);
        painter.end();
        // Left uninitialised because the loops below write every pixel: 16 by 16 takes 1024 bytes.
        QByteArray argb(size * size * 4, Qt::Uninitialized);
        auto* out = reinterpret_cast<quint32*>(argb.data());
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // A QRgb is 0xAARRGGBB as a number; in big-endian order its bytes are A, R, G, B on
            // any machine.
            for (int x = 0; x < size; ++x)
                out[y * size + x] = qToBigEndian(quint32(line[x]));
        }
        pixmaps.append({size, size, argb});
    }
    return pixmaps;
}

void StatusNotifierTray::show(Tone tone, const QString& title, const QString& text)
{
    // m_tone starts empty, so the first call always paints. The new pictures are stored before the
    // signal, because the tray answers it by reading them.
    if (m_tone != tone) {
        m_tone = tone;
        m_pixmaps = pixmapsOf(m_colourOf(tone));
        Q_EMIT newIcon();
    }
    if (title != m_title || text != m_text) {
        // Noted before m_title is overwritten. The tooltip holds title and text, so it is
        // announced when either changes.
        const bool titleChanged = title != m_title;
        m_title = title;
        m_text = text;
        if (titleChanged)
            Q_EMIT newTitle();
        Q_EMIT newToolTip();
    }
    // Set even if no watcher is there yet: the one that comes later offers the item because of it.
    m_wanted = true;
    if (!m_offered)
        offer();
}

void StatusNotifierTray::hide()
{
    // Cleared first, so a watcher that starts later does not bring the icon back. The look is kept
    // for the next show().
    m_wanted = false;
    withdraw();
}

void StatusNotifierTray::offer()
{
    if (!m_bus.isConnected())
        return;
    QDBusConnectionInterface* names = m_bus.interface();
    if (!names || !names->isServiceRegistered(WatcherService).value())
        return;
    // The object stays exported while hidden, and a second registration at the same path would be
    // refused.
    if (!m_exported) {
        if (!m_bus.registerObject(ItemPath, this, QDBusConnection::ExportAdaptors)) {
            qCWarning(lcStation).noquote() << QStringLiteral("Tray icon not shown: ") + m_bus.lastError().message();
            return;
        }
        m_exported = true;
    }
    if (!m_bus.registerService(m_service)) {
        qCWarning(lcStation).noquote() << QStringLiteral("Tray icon not shown: ") + m_bus.lastError().message();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // The answer is not waited for, so m_offered means that the watcher was asked, not that it
    // agreed.
    m_bus.asyncCall(call);
    m_offered = true;
}

void StatusNotifierTray::withdraw()
{
    if (!m_offered)
        return;
    m_offered = false;
    // The watcher forgets an item whose name leaves the bus.
    m_bus.unregisterService(m_service);
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierTray* tray)
    : QDBusAbstractAdaptor(tray)
    , m_tray(tray)
{
    // The signals are connected by hand, as the tray's names start in lower case and the
    // protocol's in capitals.
    setAutoRelaySignals(false);
    connect(tray, &StatusNotifierTray::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
    connect(tray, &StatusNotifierTray::newToolTip, this, &StatusNotifierItemAdaptor::NewToolTip);
    connect(tray, &StatusNotifierTray::newTitle, this, &StatusNotifierItemAdaptor::NewTitle);
}

void StatusNotifierItemAdaptor::Activate(int, int)
{
    Q_EMIT m_tray->activated();
}

void StatusNotifierItemAdaptor::SecondaryActivate(int, int)
{
    Q_EMIT m_tray->activated();
}

// The item has no menu: a right click brings the window too.
void StatusNotifierItemAdaptor::ContextMenu(int, int)
{
    Q_EMIT m_tray->activated();
}

// Scrolling does nothing, but the slot must exist for the call to be answered without an error.
void StatusNotifierItemAdaptor::Scroll(int, const QString&) { }
