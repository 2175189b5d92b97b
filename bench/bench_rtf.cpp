// Times the RTF reader and writer on a generated ~2 MB formatted message,
// next to Qt's own HTML import and export of the same content, the unrtf
// converter on the same file (when installed), and the peak memory of
// causelin-export --text on it; then loads input shapes that stress the
// reader (long lists, many paragraphs, a table, large tables of fonts and
// colours, one huge paragraph) beside QTextDocument::setHtml of the same
// content, and opens large letters into a shown editor beside their
// headless load; last the start-up figures (bench_startup.cpp).
// Arguments name the parts to run: formatted, perf [FILE], shapes, open,
// startup ("--startup" as well); none runs them all.
#include "bench_startup.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "ui/MessageEditors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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


// --- Input shapes -------------------------------------------------------------

struct Shape {
    QString name;
    QByteArray rtf;
    QString html;
};

const char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
                        "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n";

QString itemText(int i) { return QStringLiteral("Point num\u00e9ro %1 de la liste").arg(i); }

QByteArray latin1(const QString &s)
{
    QByteArray out;
    for (const QChar c : s) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += "\\'" + QByteArray::number(c.unicode(), 16);
    }
    return out;
}

Shape pnBullets(int n)
{
    Shape s{QStringLiteral("%L1 bulleted paragraphs (\\pn)").arg(n), kRtfHead, QStringLiteral("<ul>")};
    s.rtf += "\\viewkind4\\uc1 \\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
             "\\fi-360\\li360\\f0\\fs16 ";
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s.rtf += "{\\pntext\\f1\\'b7\\tab}";
        s.rtf += latin1(itemText(i)) + "\\par\r\n";
        s.html += QStringLiteral("<li>") + itemText(i).toHtmlEscaped() + QStringLiteral("</li>\n");
    }
    s.rtf += "}\r\n";
    s.html += QStringLiteral("</ul>");
    return s;
}

Shape lsBullets(int n)
{
    Shape s{QStringLiteral("%L1 bulleted paragraphs (\\ls)").arg(n), kRtfHead, QStringLiteral("<ul>")};
    s.rtf += "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}"
             "{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid7}}"
             "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\r\n";
    for (int i = 0; i < n; ++i) {
        s.rtf += "\\pard\\ls1\\ilvl0\\fi-360\\li720\\f0\\fs20{\\listtext\\f1\\'b7\\tab}" + latin1(itemText(i))
            + "\\par\r\n";
        s.html += QStringLiteral("<li>") + itemText(i).toHtmlEscaped() + QStringLiteral("</li>\n");
    }
    s.rtf += "}\r\n";
    s.html += QStringLiteral("</ul>");
    return s;
}

// Articles numbered "Article 1 :", each with numbered points "1.1." under it,
// from a Word list table: numbers the editor works out itself.
Shape lsNumbers(int n)
{
    Shape s{QStringLiteral("%L1 numbered paragraphs (\\ls, 2 levels)").arg(n), kRtfHead, QStringLiteral("<ol>")};
    s.rtf += "{\\*\\listtable{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'0bArticle \\'00 :;}"
             "{\\levelnumbers\\'09;}\\fi-567\\li567}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}"
             "{\\levelnumbers\\'01\\'03;}\\fi-567\\li1134}\\listid8}}"
             "{\\*\\listoverridetable{\\listoverride\\listid8\\listoverridecount0\\ls1}}\r\n";
    for (int i = 0; i < n; ++i) {
        const int level = i % 5 == 0 ? 0 : 1;
        s.rtf += "\\pard\\ls1\\ilvl" + QByteArray::number(level) + "\\f0\\fs20{\\listtext " + QByteArray::number(i) + "\\tab}"
            + latin1(itemText(i)) + "\\par\r\n";
        s.html += QStringLiteral("<li>") + itemText(i).toHtmlEscaped() + QStringLiteral("</li>\n");
    }
    s.rtf += "}\r\n";
    s.html += QStringLiteral("</ol>");
    return s;
}

Shape emptyParagraphs(int n)
{
    Shape s{QStringLiteral("%L1 empty paragraphs").arg(n), kRtfHead, QString()};
    s.rtf += "\\pard\\f0\\fs16 ";
    s.rtf.reserve(s.rtf.size() + qsizetype(n) * 7);
    s.html.reserve(qsizetype(n) * 8);
    for (int i = 0; i < n; ++i) {
        s.rtf += "\\par\r\n";
        s.html += QStringLiteral("<p style=\"-qt-paragraph-type:empty;\"><br /></p>\n");
    }
    s.rtf += "}\r\n";
    return s;
}

Shape table(int rows)
{
    Shape s{QStringLiteral("%L1-row table").arg(rows), kRtfHead, QStringLiteral("<table>")};
    for (int r = 0; r < rows; ++r) {
        s.rtf += "\\trowd\\trgaph70\\cellx2000\\cellx5000\\cellx9000\\pard\\intbl\\f0\\fs16 ";
        s.html += QStringLiteral("<tr>");
        for (int c = 0; c < 3; ++c) {
            const QString cell = QStringLiteral("Ligne %1, colonne %2").arg(r).arg(c);
            s.rtf += latin1(cell) + "\\cell ";
            s.html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        }
        s.rtf += "\\row\r\n";
        s.html += QStringLiteral("</tr>\n");
    }
    s.rtf += "\\pard\\par}\r\n";
    s.html += QStringLiteral("</table>");
    return s;
}

Shape fontsAndColours(int n)
{
    Shape s{QStringLiteral("%L1 fonts and colours").arg(n), "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl", QString()};
    for (int i = 0; i < n; ++i)
        s.rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 Police " + QByteArray::number(i) + ";}";
    s.rtf += "}\r\n{\\colortbl ;";
    for (int i = 0; i < n; ++i)
        s.rtf += "\\red" + QByteArray::number(i % 256) + "\\green" + QByteArray::number((i * 7) % 256) + "\\blue"
            + QByteArray::number((i * 13) % 256) + ';';
    s.rtf += "}\r\n\\pard ";
    for (int line = 0; line < 20; ++line) {
        s.html += QStringLiteral("<p>");
        for (int i = 0; i < n; ++i) {
            const QString word = QStringLiteral("mot%1 ").arg(i);
            s.rtf += "\\f" + QByteArray::number(i) + "\\cf" + QByteArray::number(i + 1) + "\\fs"
                + QByteArray::number(16 + i % 8) + ' ' + word.toLatin1();
            s.html += QStringLiteral("<span style=\"font-family:'Police %1'; font-size:%2pt; color:#%3%4%5\">%6</span>")
                          .arg(i)
                          .arg(8 + (i % 8) / 2.0)
                          .arg(i % 256, 2, 16, QLatin1Char('0'))
                          .arg((i * 7) % 256, 2, 16, QLatin1Char('0'))
                          .arg((i * 13) % 256, 2, 16, QLatin1Char('0'))
                          .arg(word);
        }
        s.rtf += "\\par\r\n";
        s.html += QStringLiteral("</p>\n");
    }
    s.rtf += "}\r\n";
    return s;
}

// Words of an ordinary French letter, `bytes` long, in paragraphs of
// `paragraphBytes` (0: a single paragraph).
Shape letter(const QString &name, int bytes, int paragraphBytes)
{
    Shape s{name, kRtfHead, QStringLiteral("<p>")};
    s.rtf += "\\viewkind4\\uc1 \\pard\\f0\\fs20 ";
    s.rtf.reserve(bytes + 1024);
    QRandomGenerator rng(7);
    int inParagraph = 0;
    while (s.rtf.size() < bytes) {
        const QString word = QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]) + QLatin1Char(' ');
        const QByteArray w = latin1(word);
        s.rtf += w;
        s.html += word.toHtmlEscaped();
        inParagraph += int(w.size());
        if (paragraphBytes > 0 && inParagraph >= paragraphBytes) {
            s.rtf += "\\par\r\n";
            s.html += QStringLiteral("</p>\n<p>");
            inParagraph = 0;
        }
    }
    s.rtf += "\\par}\r\n";
    s.html += QStringLiteral("</p>");
    return s;
}

// Best of up to three runs; one only when a run takes more than a second.
double timed(const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (best > 1000)
            break;
    }
    return best;
}

// Loads a shape into the editor as the program does, and the same content
// through QTextDocument::setHtml.
void loadShape(const Shape &shape)
{
    std::fflush(stdout);
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.resize(800, 600);
    const double rtfMs = timed([&] { editor.LoadFromStream(shape.rtf); });
    const int blocks = editor.document()->blockCount();
    editor.Clear();
    const QByteArray html = shape.html.toUtf8();
    int htmlBlocks = 0;
    const double htmlMs = timed([&] {
        QTextDocument doc;
        doc.setHtml(shape.html);
        htmlBlocks = doc.blockCount();
    });
    std::printf("%-38s %7.2f MB %9.1f ms %8.1f ms/MB | setHtml %7.2f MB %9.1f ms %8.1f ms/MB | %5.2fx  (%d / %d blocks)\n",
                qPrintable(shape.name), shape.rtf.size() / 1e6, rtfMs, rtfMs / (shape.rtf.size() / 1e6),
                html.size() / 1e6, htmlMs, htmlMs / (html.size() / 1e6), rtfMs / htmlMs, blocks, htmlBlocks);
}

// The cheapest build of n empty paragraphs Qt allows: one edit block into a
// shown editor's document, nothing else; beside the RTF load of as many.
void emptyParagraphsAgainstCheapestBuild(int n)
{
    const Shape shape = emptyParagraphs(n);
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.resize(800, 600);
    editor.show();
    QCoreApplication::processEvents();
    const double rtfMs = timed([&] {
        editor.LoadFromStream(shape.rtf);
        QCoreApplication::processEvents();
    });
    const double cheapMs = timed([&] {
        editor.Clear();
        QTextCursor c(editor.document());
        c.beginEditBlock();
        for (int i = 0; i < n; ++i)
            c.insertBlock();
        c.endEditBlock();
        QCoreApplication::processEvents();
    });
    std::printf("%s empty paragraphs into a shown editor: RTF load %.1f ms, cheapest build %.1f ms (%.2fx)\n",
                qPrintable(QStringLiteral("%L1").arg(n)), rtfMs, cheapMs, rtfMs / cheapMs);
}

// Opens a letter into a shown editor (until it is painted, and until it is
// laid out to its end) beside its load into an editor that is not shown.
void openShown(const Shape &shape)
{
    std::fflush(stdout);
    double headlessMs = 0;
    {
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        editor.resize(800, 600);
        headlessMs = timed([&] { editor.LoadFromStream(shape.rtf); });
    }
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.resize(800, 600);
    editor.show();
    QCoreApplication::processEvents();
    double shownMs = 0, laidOutMs = 0;
    for (int i = 0; i < (shape.rtf.size() > 20e6 ? 1 : 3); ++i) {
        editor.Clear();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        editor.LoadFromStream(shape.rtf);
        editor.repaint();
        QCoreApplication::processEvents();
        const double shown = t.nsecsElapsed() / 1e6;
        editor.document()->documentLayout()->documentSize(); // the rest of the layout
        const double laidOut = t.nsecsElapsed() / 1e6;
        if (i == 0 || shown < shownMs) {
            shownMs = shown;
            laidOutMs = laidOut;
        }
    }
    std::printf("%-38s %7.2f MB: headless %9.1f ms, shown editor %9.1f ms (%.2fx), laid out to the end %9.1f ms\n",
                qPrintable(shape.name), shape.rtf.size() / 1e6, headlessMs, shownMs, shownMs / headlessMs,
                laidOutMs);
}

// unrtf --text and causelin-export --text on one file, best of three each,
// alternating so that both see the same load of the machine.
void compareProcesses(const QString &file, const char *what)
{
    QFile f(file);
    const qint64 size = f.size();
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    const QString exporter = QCoreApplication::applicationDirPath() + QStringLiteral("/causelin-export");
    double unrtfBest = 1e30, exportBest = 1e30, ms = 0;
    long peak = 0, exportPeak = 0;
    for (int i = 0; i < 3; ++i) {
        if (!unrtf.isEmpty() && runChild(unrtf, {QStringLiteral("--text"), file}, &ms, &peak))
            unrtfBest = std::min(unrtfBest, ms);
        if (runChild(exporter, {QStringLiteral("--text"), file}, &ms, &peak)) {
            exportBest = std::min(exportBest, ms);
            exportPeak = std::max(exportPeak, peak);
        }
    }
    std::printf("%s (%.2f MB):\n", what, size / 1e6);
    if (unrtf.isEmpty())
        std::printf("  unrtf --text: not installed\n");
    else
        report("  unrtf --text (process, reference)", unrtfBest, size);
    if (exportBest < 1e30) {
        report("  causelin-export --text (process)", exportBest, size);
        std::printf("  causelin-export --text peak memory (VmHWM): %.1f MiB\n", exportPeak / 1024.0);
        if (!unrtf.isEmpty())
            std::printf("  causelin-export / unrtf: %.2f\n", exportBest / unrtfBest);
    } else {
        std::printf("  causelin-export --text: could not run %s\n", qPrintable(exporter));
    }
}

// The formatted ~2 MB message: load, save, Qt's HTML import and export.
void formattedMessage()
{
    QTextDocument source;
    generate(source, 2 * 1024 * 1024);
    TRichEdit editor;
    SetUpMessageEditor(&editor);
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
        SetUpMessageEditor(&again);
        again.LoadFromStream(saved);
        std::printf("Save of a reload gives the same bytes: %s\n\n", again.SaveToStream() == saved ? "yes" : "no");
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.rtf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return;
    f.close();
    compareProcesses(file, "The same message as a file");
}

} // namespace

// causelin-bench [formatted] [perf [FILE]] [shapes] [open]: the parts to run, all by default.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (IsStartupChild(argc, argv))
        return RunStartupChild(argc, argv);
    QApplication app(argc, argv);
    QStringList parts = app.arguments().mid(1);
    parts.replaceInStrings(QStringLiteral("--startup"), QStringLiteral("startup"));
    QString perfFile = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../../shared/perf/courrier-libreoffice-2mb.rtf");
    const qsizetype perfAt = parts.indexOf(QStringLiteral("perf"));
    if (perfAt >= 0 && perfAt + 1 < parts.size() && QFileInfo(parts.at(perfAt + 1)).isFile())
        perfFile = parts.takeAt(perfAt + 1);
    const auto wanted = [&](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };

    if (wanted("formatted")) {
        formattedMessage();
        std::printf("\n");
    }
    if (wanted("perf")) {
        if (QFileInfo(perfFile).isFile())
            compareProcesses(QFileInfo(perfFile).canonicalFilePath(), qPrintable(QFileInfo(perfFile).fileName()));
        else
            std::printf("%s: not found\n", qPrintable(perfFile));
        std::printf("\n");
    }
    if (wanted("shapes")) {
        std::printf("Input shapes: RTF load into the editor beside QTextDocument::setHtml of the same content\n");
        loadShape(pnBullets(40000));
        loadShape(lsBullets(40000));
        loadShape(lsNumbers(40000));
        loadShape(emptyParagraphs(1000000));
        loadShape(table(2000));
        loadShape(fontsAndColours(500));
        loadShape(letter(QStringLiteral("5 MB in one paragraph"), 5000000, 0));
        emptyParagraphsAgainstCheapestBuild(200000);
        std::printf("\n");
    }
    if (wanted("open")) {
        std::printf("Opening a letter into a shown editor (offscreen)\n");
        openShown(letter(QStringLiteral("5 MB letter"), 5000000, 96));
        openShown(letter(QStringLiteral("50 MB letter"), 50000000, 96));
        std::printf("\n");
    }
    if (wanted("startup"))
        RunStartupBench(QCoreApplication::applicationFilePath());
    return 0;
}
