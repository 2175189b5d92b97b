/*
 * Shows TTrayIcon's balloons through the first channel that works: the system tray icon, else a
 * desktop notification over the session bus, else the StatusNotice signal. Each balloon is
 * recorded in balloons together with the channel it took. The tray icon is created only on first
 * use. The two static hooks stand between the class and the desktop, so the routing can be driven
 * without one.
 */
#include "platform/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

QSystemTrayIcon::MessageIcon messageIcon(TBalloonFlags kind)
{
    switch (kind) {
    case TBalloonFlags::bfInfo:
        return QSystemTrayIcon::Information;
    case TBalloonFlags::bfWarning:
        return QSystemTrayIcon::Warning;
    case TBalloonFlags::bfError:
        return QSystemTrayIcon::Critical;
    case TBalloonFlags::bfNone:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

// A notification through the freedesktop service; false when the session
// has no bus or no such service. The call is not waited for.
bool sendDesktopNotification(const QString &title, const QString &text)
{
    static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    // The Notify arguments in order: application name, id to replace (0 for a new notification),
    // icon name, summary, body, no actions, no hints, and an expiry of -1, which leaves the
    // timeout to the server.
    call << QStringLiteral("Causelin") << uint(0) << QStringLiteral("causelin") << title << text << QStringList()
         << QVariantMap() << int(-1);
    return bus.send(call);
}

} // namespace

std::function<bool()> TTrayIcon::TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
std::function<bool(const QString &, const QString &)> TTrayIcon::SendDesktopNotification = sendDesktopNotification;

TTrayIcon::TTrayIcon(QObject *parent)
    : QObject(parent)
{
}

TTrayIcon::~TTrayIcon() = default;

// The system icon, created on first use where the desktop has a
// notification area; nullptr elsewhere.
QSystemTrayIcon *TTrayIcon::systemIcon()
{
    // While no tray is available nothing is created, and the check runs again on the next call, so
    // a tray that appears later is still used.
    if (!m_system && TrayAvailable())
        m_system = new QSystemTrayIcon(m_icon, this);
    return m_system;
}

void TTrayIcon::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    if (m_system)
        m_system->setIcon(icon);
}

void TTrayIcon::SetVisible(bool visible)
{
    m_visible = visible;
    // Hiding never creates the icon: with none created yet there is nothing to hide.
    if (QSystemTrayIcon *tray = visible ? systemIcon() : m_system)
        tray->setVisible(visible);
}

void TTrayIcon::ShowBalloonHint()
{
    if (!m_visible || BalloonHint.isEmpty())
        return;
    if (QSystemTrayIcon *tray = systemIcon()) {
        balloons.append({BalloonTitle, BalloonHint, BalloonFlags, TNoticeChannel::Tray});
        tray->showMessage(BalloonTitle, BalloonHint, messageIcon(BalloonFlags));
    } else if (SendDesktopNotification(BalloonTitle, BalloonHint)) {
        balloons.append({BalloonTitle, BalloonHint, BalloonFlags, TNoticeChannel::DesktopNotification});
    } else {
        balloons.append({BalloonTitle, BalloonHint, BalloonFlags, TNoticeChannel::StatusBar});
        Q_EMIT StatusNotice(BalloonTitle + QStringLiteral(" : ") + BalloonHint);
    }
}
