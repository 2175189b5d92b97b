#pragma once
// The notification-area icon and its balloon. Every balloon shown is
// recorded, so that the program's behaviour can be checked where no
// notification area exists; the system icon is used only where one does.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

enum class TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    struct Balloon {
        QString title;
        QString text;
        TBalloonFlags kind;
    };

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

private:
    QSystemTrayIcon *systemIcon();

    QIcon m_icon;
    bool m_visible = false;
    QSystemTrayIcon *m_system = nullptr;
};
