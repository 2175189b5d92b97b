// Start to first paint: a fresh process per start, the main window in an
// application folder holding 0, 1,000 or 10,000 templates, next to a bare Qt
// window. The rounds alternate between the cases so that the machine's load
// falls on all of them alike; each figure is the median of its rounds, and
// each start of the main window is given as a ratio to the bare window's.
#include "bench_startup.h"

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

const char kChildOption[] = "--startup-child";

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Notes the first paint of any widget of one window; the rest of that frame
// is painted before the event loop gets control back.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget *window)
        : m_window(window)
    {
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            painted = true;
        return false;
    }

private:
    QWidget *m_window;
};

void waitForFirstPaint(QWidget *window)
{
    PaintWatcher watcher(window);
    qApp->installEventFilter(&watcher);
    window->show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(&watcher);
}

// argv: --startup-child bare|form APPDIR START_NS
int runChild(int argc, char *argv[])
{
    if (argc < 5)
        return 2;
    const bool bare = std::strcmp(argv[2], "bare") == 0;
    const QString appDir = QFile::decodeName(argv[3]);
    const qint64 start = QByteArray(argv[4]).toLongLong();
    double ms = 0;
    if (bare) {
        QApplication app(argc, argv);
        QLabel window(QStringLiteral("Causelin"));
        window.resize(741, 506);
        waitForFirstPaint(&window);
        ms = (monotonicNs() - start) / 1e6;
    } else {
        SetExePathOverride(appDir + QStringLiteral("/causelin"));
        TApplication app(argc, argv);
        TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri"));
        TForm1 form;
        waitForFirstPaint(&form);
        ms = (monotonicNs() - start) / 1e6;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.3f %.3f\n", ms, cpuMs);
    std::fflush(stdout);
    return 0;
}

const char *const kWords[] = {"Réponse", "relance", "devis", "Facture", "écart", "Livraison", "retard",
                              "Élodie", "garantie", "Œuvre", "remboursement", "client", "échange", "zèbre"};

// An application folder with `count` small templates whose names mix
// accents, case and numbers, as a real library does.
bool fillAppDir(const QString &dir, int count)
{
    if (!QDir().mkpath(dir + QStringLiteral("/RTF")))
        return false;
    const QByteArray body = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Bonjour |\\par}";
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3.rtf")
                                 .arg(QString::fromUtf8(kWords[(i * 7) % std::size(kWords)]),
                                      QString::fromUtf8(kWords[(i / 3) % std::size(kWords)]))
                                 .arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
        QFile f(dir + QStringLiteral("/RTF/") + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
            return false;
    }
    // A library last changed a while ago, as at a usual start (a folder
    // changed in the last seconds is read again once the window is built).
    timespec times[2] {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    return utimensat(AT_FDCWD, QFile::encodeName(dir + QStringLiteral("/RTF")).constData(), times, 0) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

bool IsStartupChild(int argc, char *argv[])
{
    return argc > 1 && std::strcmp(argv[1], kChildOption) == 0;
}

int RunStartupChild(int argc, char *argv[])
{
    return runChild(argc, argv);
}

void RunStartupBench(const QString &self)
{
    struct Case {
        const char *label;
        const char *kind;
        int templates;
        QString dir;
        std::vector<double> ms;
        std::vector<double> cpu;
    };
    QTemporaryDir root;
    std::vector<Case> cases = {{"bare Qt window", "bare", 0, {}, {}, {}},
                               {"main window, 0 templates", "form", 0, {}, {}, {}},
                               {"main window, 1,000 templates", "form", 1000, {}, {}, {}},
                               {"main window, 10,000 templates", "form", 10000, {}, {}, {}}};
    for (Case &c : cases) {
        c.dir = root.filePath(QStringLiteral("%1-%2").arg(QLatin1String(c.kind)).arg(c.templates));
        if (!fillAppDir(c.dir, c.templates)) {
            std::printf("Start-up: cannot write the templates in %s\n", qPrintable(c.dir));
            return;
        }
    }

    // The user's French locale (its collation sorts the names) and C.
    for (const char *locale : {"fr_FR.UTF-8", "C.UTF-8"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
        env.insert(QStringLiteral("LANG"), QLatin1String(locale));
        for (Case &c : cases) {
            c.ms.clear();
            c.cpu.clear();
        }
        const int rounds = 11;
        for (int round = 0; round < rounds + 1; ++round) {
            for (Case &c : cases) {
                QProcess child;
                child.setProcessEnvironment(env);
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(self, {QLatin1String(kChildOption), QLatin1String(c.kind), c.dir,
                                   QString::number(monotonicNs())});
                if (!child.waitForFinished(60000) || child.exitCode() != 0) {
                    std::printf("Start-up: the %s child failed\n", c.label);
                    return;
                }
                if (round > 0) { // the first round only warms the disk cache
                    const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
                    c.ms.push_back(figures.value(0).toDouble());
                    c.cpu.push_back(figures.value(1).toDouble());
                }
            }
        }

        std::printf("\nStart to first paint (fresh process, median of %d; CPU time of the process until then;"
                    " locale %s):\n",
                    rounds, locale);
        // The main window against the bare one, started in the same rounds;
        // the goal is a first paint at most twice as late.
        const double bare = median(cases[0].ms);
        for (const Case &c : cases) {
            std::printf("%-40s %9.1f ms  %9.1f ms CPU", c.label, median(c.ms), median(c.cpu));
            if (&c != &cases[0] && bare > 0)
                std::printf("  %5.2fx the bare window", median(c.ms) / bare);
            std::printf("\n");
        }
        const double empty = median(cases[1].ms);
        const double emptyCpu = median(cases[1].cpu);
        if (empty > 0 && emptyCpu > 0)
            std::printf("10,000 templates against none: %.2fx (CPU %.2fx)\n", median(cases[3].ms) / empty,
                        median(cases[3].cpu) / emptyCpu);
    }
}
