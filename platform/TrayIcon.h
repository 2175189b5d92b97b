#pragma once
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSystemTrayIcon>
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    struct Balloon { QString title; QString text; QSystemTrayIcon::MessageIcon kind; };
    explicit TTrayIcon(QObject *parent = nullptr) : QObject(parent) {}
    void SetIcon(const QIcon &) {}
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    QString BalloonTitle, BalloonHint;
    QSystemTrayIcon::MessageIcon BalloonFlags = QSystemTrayIcon::Information;
    void ShowBalloonHint() { if (!BalloonHint.isEmpty()) balloons.append({BalloonTitle, BalloonHint, BalloonFlags}); }
    QList<Balloon> balloons;
private:
    bool m_visible = false;
};
