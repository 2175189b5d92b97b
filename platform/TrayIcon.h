#pragma once
// The notification-area icon and its balloon. Every balloon shown is
// recorded, so that the program's behaviour can be checked where no
// notification area exists; the system icon is used only where one does.
// Where there is none (GNOME shows no tray icons), a balloon is sent as a
// desktop notification (the freedesktop service on the session bus), and
// where that is missing too, it is given to StatusNotice for the window to
// show in its status bar.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

enum class TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };

// Where a balloon went.
enum class TNoticeChannel { Tray, DesktopNotification, StatusBar };

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    struct Balloon {
        QString title;
        QString text;
        TBalloonFlags kind;
        TNoticeChannel channel;
    };

    // The desktop's means, replaced by tests: whether a notification area
    // exists, and the sending of a desktop notification (false: no service).
    static std::function<bool()> TrayAvailable;
    static std::function<bool(const QString &title, const QString &text)> SendDesktopNotification;

    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;

    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &icon);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    QString BalloonTitle;
    QString BalloonHint;                          // the balloon's text
    TBalloonFlags BalloonFlags = TBalloonFlags::bfNone;

    // Shows the balloon with the title, text and kind above. A hidden icon
    // or an empty text shows nothing.
    void ShowBalloonHint();

    QList<Balloon> balloons; // every balloon shown, oldest first

Q_SIGNALS:
    // A balloon that neither the notification area nor the desktop's
    // notifications can show: its title and text, for the status bar.
    void StatusNotice(const QString &text);

private:
    QSystemTrayIcon *systemIcon();

    QIcon m_icon;
    bool m_visible = false;
    QSystemTrayIcon *m_system = nullptr;
};
