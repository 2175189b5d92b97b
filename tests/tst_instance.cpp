// One running copy per application folder: a second start brings the
// running window forward instead of opening a second copy.
#include "TestSupport.h"

#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <future>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

// The user's runtime folder, where the copies meet, inside the test's own
// temporary folder.
void useRuntimeFolder(const QTemporaryDir &dir)
{
    const QString runtime = dir.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

// A socket file with no copy behind it, as a copy that crashed leaves.
void leaveStaleSocket(const QString &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(name));
}

// A later start, run on a thread of its own as another process would: its
// question waits for the answer that this thread's event loop gives.
bool startAgain(const QString &appDir)
{
    auto later = std::async(std::launch::async, [appDir] { return TSingleInstance(appDir).HandOver(); });
    while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return later.get();
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStart_data();
    void secondStart();
    void secondStartOfTheProgram();
};

// What a start finds: nothing, a copy of the same folder (which comes
// forward), a copy of another folder, or the socket of a copy that crashed.
void TestInstance::secondStart_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("handsOver");
    QTest::newRow("nothing running") << "nothing" << false;
    QTest::newRow("a copy of the same folder") << "same folder" << true;
    QTest::newRow("a copy of another folder") << "other folder" << false;
    QTest::newRow("a socket left by a crash") << "stale socket" << false;
    QTest::newRow("a copy that does not answer") << "silent copy" << false;
}

void TestInstance::secondStart()
{
    QFETCH(QString, before);
    QFETCH(bool, handsOver);
    QTemporaryDir dir;
    useRuntimeFolder(dir);
    const QString appDir = dir.path() + QStringLiteral("/app/");
    const QString otherDir = dir.path() + QStringLiteral("/autre/");
    QDir().mkpath(appDir);
    QDir().mkpath(otherDir);

    QWidget window;
    window.setWindowTitle(QStringLiteral("premier"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget elsewhere;
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    elsewhere.activateWindow();
    QTRY_VERIFY(elsewhere.isActiveWindow());

    std::unique_ptr<TSingleInstance> running;
    if (before == QLatin1String("same folder") || before == QLatin1String("other folder")) {
        running = std::make_unique<TSingleInstance>(before == QLatin1String("same folder") ? appDir : otherDir);
        QVERIFY(!running->HandOver());
        QVERIFY(running->Listening());
        connect(running.get(), &TSingleInstance::Activated, &window, [&window] { BringToFront(&window); });
        window.setWindowState(Qt::WindowMinimized);
    } else if (before == QLatin1String("stale socket")) {
        leaveStaleSocket(TSingleInstance::ServerName(appDir));
    }
    // A copy hung at its socket: this start runs, and leaves the socket alone.
    QLocalServer silent;
    if (before == QLatin1String("silent copy")) {
        QVERIFY(silent.listen(TSingleInstance::ServerName(appDir)));
        TSingleInstance started(appDir);
        QVERIFY(!started.HandOver());
        QVERIFY(!started.Listening());
        QVERIFY(silent.isListening());
        QLocalSocket probe;
        probe.connectToServer(TSingleInstance::ServerName(appDir));
        QVERIFY(probe.waitForConnected(1000));
        return;
    }

    if (handsOver) {
        QVERIFY(startAgain(appDir));
        // The running window is back from the task bar, in front.
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    } else {
        // This copy runs, and answers the next start in its turn.
        TSingleInstance started(appDir);
        QVERIFY(!started.HandOver());
        QVERIFY(started.Listening());
        QVERIFY(startAgain(appDir));
    }
}

// The program itself: a second start from the same folder ends at once and
// leaves the first running; a copy killed without closing leaves its socket,
// and the next start runs all the same and answers the one after.
void TestInstance::secondStartOfTheProgram()
{
    QTemporaryDir dir;
    useRuntimeFolder(dir);
    const QString exe = dir.path() + QStringLiteral("/causelin");
    QVERIFY(QFile::copy(QStringLiteral(CAUSELIN_PROGRAM), exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    const QString socket = TSingleInstance::ServerName(dir.path());

    auto start = [&](QProcess &process) {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(exe, QStringList());
        QVERIFY(process.waitForStarted());
    };
    auto startsAndEnds = [&] {
        QProcess later;
        start(later);
        QVERIFY2(later.waitForFinished(15000), "the second start ended");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
    };

    QProcess first;
    start(first);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 15000);
    startsAndEnds();
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFileInfo::exists(socket));
    QProcess third;
    start(third);
    QTest::qWait(1500);
    QCOMPARE(third.state(), QProcess::Running);
    startsAndEnds();
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished();
}

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
