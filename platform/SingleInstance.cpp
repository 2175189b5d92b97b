/*
 * Lets a second start of the program hand over to a copy already running. ServerName derives a
 * local socket name per folder and per user. HandOver tries to reach a running copy, and when
 * nothing answers on that name it clears the leftover socket and listens there itself. answer
 * replies to each "activate" line with "ok" and then emits Activated. Listening tells, after
 * HandOver, whether this copy is now the one that later copies reach, and BringToFront restores
 * and raises a window.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 3000;
const QByteArray kRequest = QByteArrayLiteral("activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

TSingleInstance::TSingleInstance(const QString &appDir, QObject *parent)
    : QObject(parent)
    , m_name(ServerName(appDir))
    , m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket to the user running the program.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::answer);
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const QString &appDir)
{
    // canonicalFilePath resolves links, so two paths to one folder give one name; it is empty when
    // the folder does not exist, hence the cleaned absolute path.
    QString folder = QFileInfo(appDir).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(appDir).absolutePath());
    // The first 20 hex digits of a SHA-256 keep the name short and free of path characters.
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(20);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QDir::tempPath() + QStringLiteral("/causelin-%1-").arg(::geteuid()) + QString::fromLatin1(key);
    return runtime + QStringLiteral("/causelin-") + QString::fromLatin1(key);
}

bool TSingleInstance::HandOver()
{
    // Two copies started at once: one after the other.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    // Waits at most the connect and answer time; the outcome is not checked, so a lock still held
    // after that does not stop this start, and the lock is released when HandOver returns.
    lock.tryLock(kConnectMs + kAnswerMs);

    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(kConnectMs)) {
        socket.write(kRequest);
        socket.waitForBytesWritten(kConnectMs);
        QByteArray reply;
        // Reads until a whole line has come or 3 seconds pass with no data.
        while (!reply.contains('\n') && socket.waitForReadyRead(kAnswerMs))
            reply += socket.readAll();
        if (reply == kAnswer)
            return true;
        // Busy or hung: its socket is its own.
        return false;
    }
    // No copy behind the socket: whatever is left there is stale.
    if (socket.error() == QLocalSocket::ConnectionRefusedError || socket.error() == QLocalSocket::ServerNotFoundError) {
        // removeServer deletes a leftover socket so that listen can take the name; if listen
        // fails, Listening stays false.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    return false;
}

bool TSingleInstance::Listening() const
{
    return m_server->isListening();
}

void TSingleInstance::answer()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        // Each client deletes itself once it disconnects.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        const auto serve = [this, client] {
            // A request may come in pieces; serve runs again on each readyRead until a whole line
            // is there.
            if (!client->canReadLine())
                return;
            const QByteArray request = client->readLine();
            if (request == kRequest) {
                client->write(kAnswer);
                client->flush();
            }
            client->disconnectFromServer();
            // Activated is emitted only after the reply has been flushed and the client
            // disconnected, so the other copy is released before this one's window work.
            if (request == kRequest)
                emit Activated();
        };
        connect(client, &QLocalSocket::readyRead, this, serve);
        // Called once right away for data that arrived before readyRead was connected.
        serve();
    }
}

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    // Only the minimized flag is cleared, so a maximized or full-screen state stays.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
