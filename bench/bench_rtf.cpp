// Times the RTF reader and writer on a generated ~2 MB formatted message,
// next to Qt's own HTML import and export of the same content, the unrtf
// converter on the same file (when installed), and the peak memory of
// causelin-export --text on it; then the start-up figures (bench_startup.cpp).
// "--startup" prints the start-up figures alone.
#include "bench_startup.h"
#include "platform/RichEdit.h"
#include "platform/RtfCodec.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const kWords[] = {"Madame", "Monsieur", "nous", "avons", "bien", "reçu", "votre", "demande",
                              "du", "et", "vous", "en", "remercions", "été", "déjà", "traitée", "à",
                              "l'adresse", "€", "œuvre", "«", "»", "délai", "garantie", "réponse",
                              "dossier", "numéro", "client", "cordialement", "semaine"};

// Thousands of paragraphs with runs of bold, italic, underline, colour,
// sizes, alignment and a few bullets.
void generate(QTextDocument &doc, int targetBytes)
{
    QRandomGenerator rng(42);
    QTextCursor c(&doc);
    const QColor colors[] = {Qt::black, QColor(0xC0, 0, 0), QColor(0, 0x60, 0xC0), QColor(0x20, 0x80, 0x20)};
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    int paragraph = 0;
    while (true) {
        if (paragraph++ > 0) {
            QTextBlockFormat bf;
            bf.setAlignment(aligns[rng.bounded(5)]);
            c.insertBlock(bf);
            if (rng.bounded(8) == 0) {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                c.createList(lf);
            }
        }
        const int runs = 3 + rng.bounded(6);
        for (int r = 0; r < runs; ++r) {
            QTextCharFormat f;
            f.setFontFamilies({rng.bounded(4) == 0 ? QStringLiteral("Arial") : QStringLiteral("Tahoma")});
            f.setFontPointSize(rng.bounded(3) == 0 ? 12 : 8);
            f.setForeground(colors[rng.bounded(4)]);
            f.setFontWeight(rng.bounded(3) == 0 ? QFont::Bold : QFont::Normal);
            f.setFontItalic(rng.bounded(4) == 0);
            f.setFontUnderline(rng.bounded(6) == 0);
            QString run;
            const int words = 2 + rng.bounded(10);
            for (int w = 0; w < words; ++w)
                run += QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]) + QLatin1Char(' ');
            c.insertText(run, f);
        }
        if (paragraph % 200 == 0 && Rtf::Write(doc, QTextCharFormat()).size() >= targetBytes)
            break;
    }
}

// Best of several runs, in milliseconds.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *what, double ms, qint64 bytes)
{
    std::printf("%-40s %9.1f ms  %8.1f MB/s\n", what, ms, bytes / 1e6 / (ms / 1e3));
}

// Runs a program and returns its wall time (ms) and peak resident memory (KiB).
bool runChild(const QString &program, const QStringList &args, double *ms, long *peakKiB)
{
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        QList<QByteArray> storage;
        storage << QFile::encodeName(program);
        for (const QString &a : args)
            storage << QFile::encodeName(a);
        QVector<char *> argv;
        for (QByteArray &s : storage)
            argv << s.data();
        argv << nullptr;
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *ms = t.nsecsElapsed() / 1e6;
    *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (IsStartupChild(argc, argv))
        return RunStartupChild(argc, argv);
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--startup") == 0) {
        RunStartupBench(QCoreApplication::applicationFilePath());
        return 0;
    }

    QTextDocument source;
    generate(source, 2 * 1024 * 1024);
    TRichEdit editor;
    editor.resize(800, 600);
    QTextCharFormat defaultFormat = editor.DefaultCharFormat();
    const QByteArray rtf = Rtf::Write(source, defaultFormat);
    const QString html = source.toHtml();
    std::printf("Document: %d paragraphs, %d characters; RTF %.2f MB, HTML %.2f MB\n\n", source.blockCount(),
                source.characterCount(), rtf.size() / 1e6, html.toUtf8().size() / 1e6);

    const int runs = 5;
    report("RTF load (editor LoadFromStream)", bestOf(runs, [&] { editor.LoadFromStream(rtf); }), rtf.size());
    report("RTF load (bare QTextDocument)", bestOf(runs, [&] {
               QTextDocument doc;
               QTextCursor c(&doc);
               Rtf::Read(rtf, c, defaultFormat);
           }), rtf.size());
    report("QTextDocument::setHtml (reference)", bestOf(runs, [&] {
               QTextDocument doc;
               doc.setHtml(html);
           }), html.toUtf8().size());
    report("QTextEdit::setHtml (reference)", bestOf(runs, [&] {
               QTextEdit edit;
               edit.resize(800, 600);
               edit.setHtml(html);
           }), html.toUtf8().size());
    editor.LoadFromStream(rtf);
    QByteArray saved;
    const double saveMs = bestOf(runs, [&] { saved = editor.SaveToStream(); });
    report("RTF save (editor SaveToStream)", saveMs, saved.size());
    QString exported;
    report("QTextDocument::toHtml (reference)", bestOf(runs, [&] { exported = editor.document()->toHtml(); }),
           html.toUtf8().size());
    {
        TRichEdit again;
        again.LoadFromStream(saved);
        std::printf("Save of a reload gives the same bytes: %s\n\n", again.SaveToStream() == saved ? "yes" : "no");
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.rtf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return 1;
    f.close();

    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    double ms = 0;
    long peak = 0;
    if (unrtf.isEmpty()) {
        std::printf("unrtf --text: not installed\n");
    } else {
        double best = 1e30;
        for (int i = 0; i < 3; ++i) {
            if (runChild(unrtf, {QStringLiteral("--text"), file}, &ms, &peak))
                best = std::min(best, ms);
        }
        report("unrtf --text (process, reference)", best, rtf.size());
    }
    const QString exporter = QCoreApplication::applicationDirPath() + QStringLiteral("/causelin-export");
    if (runChild(exporter, {QStringLiteral("--text"), file}, &ms, &peak)) {
        report("causelin-export --text (process)", ms, rtf.size());
        std::printf("causelin-export --text peak memory (VmHWM): %.1f MiB\n", peak / 1024.0);
    } else {
        std::printf("causelin-export --text: could not run %s\n", qPrintable(exporter));
    }
    RunStartupBench(QCoreApplication::applicationFilePath());
    return 0;
}
