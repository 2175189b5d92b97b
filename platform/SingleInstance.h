#pragma once
// One running copy per application folder. A second start from the same
// folder asks the running copy to come to the front and ends, so that two
// copies never keep the same phrases and settings each in its own memory.
//
// The copies meet at a local socket in the user's runtime folder, named
// after the application folder's real path: other folders, other users and
// other machines sharing the folder over the network each have their own.
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &appDir, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // The socket of the copies started from `appDir`.
    static QString ServerName(const QString &appDir);

    // Asks a running copy of the same folder to come forward. True when it
    // answered: this copy has nothing more to do. Otherwise this copy answers
    // the later starts; a socket left behind by a copy that ended without
    // closing it (a crash, a kill) is taken over. A copy that is there but
    // does not answer in time is left alone, and this one runs unguarded.
    bool HandOver();

    // This copy answers later starts.
    bool Listening() const;

signals:
    // A later start asked this copy to come forward.
    void Activated();

private:
    void answer();

    QString m_name;
    QLocalServer *m_server = nullptr;
};

// Brings a window to the front: shown, out of the task bar when minimized,
// raised and active.
void BringToFront(QWidget *window);
