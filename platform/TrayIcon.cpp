#include "platform/TrayIcon.h"

#include <QSystemTrayIcon>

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

} // namespace

TTrayIcon::TTrayIcon(QObject *parent)
    : QObject(parent)
{
}

TTrayIcon::~TTrayIcon() = default;

// The system icon, created on first use where the desktop has a
// notification area; nullptr elsewhere.
QSystemTrayIcon *TTrayIcon::systemIcon()
{
    if (!m_system && QSystemTrayIcon::isSystemTrayAvailable())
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
    if (QSystemTrayIcon *tray = visible ? systemIcon() : m_system)
        tray->setVisible(visible);
}

void TTrayIcon::ShowBalloonHint()
{
    if (!m_visible || BalloonHint.isEmpty())
        return;
    balloons.append({BalloonTitle, BalloonHint, BalloonFlags});
    if (QSystemTrayIcon *tray = systemIcon())
        tray->showMessage(BalloonTitle, BalloonHint, messageIcon(BalloonFlags));
}
