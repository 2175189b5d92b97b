// Times the RTF reader and writer on a generated ~2 MB formatted message,
// next to Qt's own HTML import and export of the same content, the unrtf
// converter on the same file (when installed), and the peak memory of
// causelin-export --text on it; then loads input shapes that stress the
// reader (long lists, many paragraphs, a table, large tables of fonts and
// colours, one huge paragraph) beside QTextDocument::setHtml of the same
// content; tables with borders and merged cells; shapes that once took time
// in the square of their size (thousands of distinct fonts, one paragraph of
// many line breaks) into an editor not shown and a shown one; a LibreOffice
// letter of \uN\'hh accents beside unrtf; opens large letters into a shown
// editor beside their headless load; templates with pictures
// (bench_pictures.cpp); the side files (bench_sidefiles.cpp); last the
// start-up figures (bench_startup.cpp).
// Arguments name the parts to run: formatted, perf [FILE], shapes, tables,
// heavy, letter, pictures, open, copy, hover, sidefiles, startup ("--startup" as well); none runs them all.
#include "bench_pictures.h"
#include "bench_sidefiles.h"
#include "bench_support.h"
#include "bench_copy.h"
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
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>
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

// Programs are timed from a small process forked before the bench grows:
// Linux carries a process's peak resident memory over exec, so a child
// forked from the grown bench would report the bench's peak as its own, and
// its fork would copy the bench's page tables.
struct SpawnReply {
    qint64 ns = 0;
    long peakKiB = 0;
    int ok = 0;
};
int g_spawnRequests = -1, g_spawnReplies = -1;

bool readAll(int fd, void *data, size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void *data, size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The spawner: reads requests (a length, then the arguments separated by NUL
// bytes), runs each program with its output thrown away, answers with its
// wall time, peak memory and success.
[[noreturn]] void spawnerLoop(int requests, int replies)
{
    quint32 size = 0;
    while (readAll(requests, &size, sizeof size)) {
        std::vector<char> buffer(size);
        if (!readAll(requests, buffer.data(), size))
            break;
        std::vector<char *> argv;
        for (size_t i = 0; i < buffer.size(); i += std::strlen(&buffer[i]) + 1)
            argv.push_back(&buffer[i]);
        argv.push_back(nullptr);
        SpawnReply reply;
        timespec t0{}, t1{};
        clock_gettime(CLOCK_MONOTONIC, &t0);
        const pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
            clock_gettime(CLOCK_MONOTONIC, &t1);
            reply.ns = qint64(t1.tv_sec - t0.tv_sec) * 1000000000 + (t1.tv_nsec - t0.tv_nsec);
            reply.peakKiB = usage.ru_maxrss;
            reply.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!writeAll(replies, &reply, sizeof reply))
            break;
    }
    _exit(0);
}

void startSpawner()
{
    int requests[2], replies[2];
    if (pipe(requests) != 0 || pipe(replies) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(requests[1]);
        close(replies[0]);
        spawnerLoop(requests[0], replies[1]);
    }
    close(requests[0]);
    close(replies[1]);
    if (pid < 0) {
        close(requests[1]);
        close(replies[0]);
        return;
    }
    g_spawnRequests = requests[1];
    g_spawnReplies = replies[0];
}

// Runs a program and returns its wall time (ms) and peak resident memory (KiB).
bool runChild(const QString &program, const QStringList &args, double *ms, long *peakKiB)
{
    if (g_spawnRequests < 0)
        return false;
    QByteArray request = QFile::encodeName(program) + '\0';
    for (const QString &a : args)
        request += QFile::encodeName(a) + '\0';
    const quint32 size = quint32(request.size());
    SpawnReply reply;
    if (!writeAll(g_spawnRequests, &size, sizeof size) || !writeAll(g_spawnRequests, request.constData(), size)
        || !readAll(g_spawnReplies, &reply, sizeof reply))
        return false;
    *ms = reply.ns / 1e6;
    *peakKiB = reply.peakKiB;
    return reply.ok;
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

// A template whose font table names n distinct fonts, every one used by a
// word of its text (one in seven of another character set).
Shape manyFonts(int n)
{
    Shape s{QStringLiteral("%L1 distinct fonts").arg(n), "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl", QString()};
    for (int i = 0; i < n; ++i)
        s.rtf += "{\\f" + QByteArray::number(i) + (i % 7 == 6 ? "\\fcharset238" : "") + " Police " + QByteArray::number(i)
            + ";}";
    s.rtf += "}\r\n\\pard ";
    for (int i = 0; i < n; ++i) {
        s.rtf += "\\f" + QByteArray::number(i) + " mot ";
        if (i % 10 == 9)
            s.rtf += "\\par\r\n";
    }
    s.rtf += "\\par}\r\n";
    return s;
}

// One paragraph broken by n soft line breaks (\line).
Shape lineBreaks(int n)
{
    Shape s{QStringLiteral("%L1 \\line in one paragraph").arg(n), kRtfHead, QString()};
    s.rtf += "\\viewkind4\\uc1 \\pard\\f0\\fs20 ";
    s.rtf.reserve(s.rtf.size() + qsizetype(n) * 9 + 16);
    for (int i = 0; i < n; ++i)
        s.rtf += "mot\\line ";
    s.rtf += "fin\\par}\r\n";
    return s;
}

// A letter as LibreOffice writes it, `bytes` long: style sheet, \loch runs,
// every paragraph with its spacing (\sb, \sa, \sl, \slmult), and every
// accented letter a \uN\'hh pair under \uc1.
QByteArray libreOfficeLetter(int bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff3\\adeflang1025\r\n"
                     "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
                     "{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt "
                     "Times New Roman};}}\r\n"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}\r\n"
                     "{\\stylesheet{\\s0\\snext0\\rtlch\\af3\\afs24\\alang1081 \\ltrch\\lang1036\\loch\\f3\\fs24 Normal;}\r\n"
                     "{\\s28\\sbasedon0\\snext28\\loch\\sb0\\sa140\\sl276\\slmult1 Text Body;}\r\n}"
                     "\\formshade\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone"
                     "\\pgndec\\pgwsxn11906\\pghsxn16838\\marglsxn1134\\margrsxn1134\\margtsxn1134\\margbsxn1134\r\n";
    rtf.reserve(bytes + 4096);
    QRandomGenerator rng(11);
    while (rtf.size() < bytes) {
        const bool bold = rng.bounded(5) == 0;
        rtf += "\\pard\\plain \\s28\\loch\\sb0\\sa140\\sl276\\slmult1\\ql\\ltrpar{\\rtlch\\af3 \\ltrch\\loch\\f3\\fs24";
        rtf += bold ? "\\b\\cf3\\loch\r\n" : "\\loch\r\n";
        const int words = 20 + rng.bounded(40);
        for (int w = 0; w < words; ++w) {
            const QString word = QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
            for (const QChar c : word) {
                if (c.unicode() < 0x80) {
                    rtf += char(c.unicode());
                } else {
                    // \uN and, for readers that skip it, the Windows-1252 byte.
                    const QByteArray cp = c.unicode() == 0x20AC ? "80" : c.unicode() == 0x153 ? "9c"
                        : QByteArray::number(c.unicode(), 16);
                    rtf += "\\u" + QByteArray::number(c.unicode()) + "\\'" + cp;
                }
            }
            rtf += w + 1 < words ? " " : ".";
        }
        rtf += "}\r\n\\par ";
    }
    rtf += "}\r\n";
    return rtf;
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

// Loads a shape into an editor that is not shown and into a shown editor
// (until it is painted), per MB of RTF.
void loadHeadlessAndShown(const Shape &shape, bool shown)
{
    std::fflush(stdout);
    const double mb = shape.rtf.size() / 1e6;
    double headlessMs = 0;
    {
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        editor.resize(800, 600);
        headlessMs = timed([&] { editor.LoadFromStream(shape.rtf); });
    }
    std::printf("%-38s %7.2f MB: headless %9.1f ms %8.1f ms/MB", qPrintable(shape.name), mb, headlessMs,
                headlessMs / mb);
    if (shown) {
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        editor.resize(800, 600);
        editor.show();
        QCoreApplication::processEvents();
        const double shownMs = timed([&] {
            editor.Clear();
            QCoreApplication::processEvents();
            editor.LoadFromStream(shape.rtf);
            editor.repaint();
            QCoreApplication::processEvents();
        });
        std::printf(" | shown editor %9.1f ms %8.1f ms/MB (%.2fx)", shownMs, shownMs / mb, shownMs / headlessMs);
    }
    std::printf("\n");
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


// Copier in the main window beside causelin-export --html's whole run (a
// process that loads the file and writes the e-mail) on the same template.
void copyBeside(const QString &name, const QString &file)
{
    const QString exporter = QCoreApplication::applicationDirPath() + QStringLiteral("/causelin-export");
    double best = 1e30, ms = 0;
    long peak = 0;
    for (int i = 0; i < 3; ++i) {
        if (runChild(exporter, {QStringLiteral("--html"), file}, &ms, &peak))
            best = std::min(best, ms);
    }
    qint64 htmlBytes = 0;
    const double copier = CopierMs(file, &htmlBytes);
    std::printf("%-34s %5.2f MB: causelin-export --html %7.1f ms | Copier %7.1f ms (%.2fx; goal <= 2x), "
                "clipboard HTML %.2f MB\n",
                qPrintable(name), QFileInfo(file).size() / 1e6, best, copier, copier / best, htmlBytes / 1e6);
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

// A table as Word writes it: single borders on every cell, the row's own
// borders, a shaded header row; every tenth row merges its two middle cells,
// every seventh one its first cell with the one below.
Shape borderedTable(int rows)
{
    Shape s{QStringLiteral("%L1-row table, borders and merges").arg(rows), kRtfHead,
            QStringLiteral("<table border=\"1\" cellspacing=\"0\">")};
    s.rtf += "{\\colortbl;\\red0\\green0\\blue0;\\red217\\green217\\blue217;}\r\n\\viewkind4\\uc1 ";
    const QByteArray box = "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                           "\\clbrdrr\\brdrs\\brdrw10 ";
    const int rights[] = {2000, 4500, 7000, 9500};
    for (int r = 0; r < rows; ++r) {
        const bool wide = r % 10 == 9;
        const bool down = r % 7 == 0 && r + 1 < rows;
        const bool below = r % 7 == 1;
        s.rtf += "\\trowd\\irow" + QByteArray::number(r) + "\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 "
                 "\\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 "
                 "\\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 ";
        if (r == 0)
            s.rtf += "\\trhdr";
        for (int c = 0; c < 4; ++c) {
            s.rtf += "\\clvertalt" + box;
            if (r == 0)
                s.rtf += "\\clcbpat2";
            if (c == 0 && down)
                s.rtf += "\\clvmgf";
            if (c == 0 && below)
                s.rtf += "\\clvmrg";
            if (wide && c == 1)
                s.rtf += "\\clmgf";
            if (wide && c == 2)
                s.rtf += "\\clmrg";
            s.rtf += "\\cellx" + QByteArray::number(rights[c]);
        }
        s.rtf += "\\pard\\plain\\ql\\intbl\\f0\\fs20 ";
        s.html += QStringLiteral("<tr>");
        for (int c = 0; c < 4; ++c) {
            const bool hidden = (c == 0 && below) || (wide && c == 2);
            const QString cell = hidden ? QString() : QStringLiteral("Ligne %1, colonne %2").arg(r).arg(c);
            s.rtf += latin1(cell) + "\\cell ";
            if (!hidden)
                s.html += QStringLiteral("<td%1%2>%3</td>")
                              .arg(c == 0 && down ? QStringLiteral(" rowspan=\"2\"") : QString(),
                                   wide && c == 1 ? QStringLiteral(" colspan=\"2\"") : QString(), cell);
        }
        s.rtf += "\\row\r\n";
        s.html += QStringLiteral("</tr>\n");
    }
    s.rtf += "\\pard\\par}\r\n";
    s.html += QStringLiteral("</table>");
    return s;
}

// A table shape loaded into an editor that is not shown and into a shown one
// (until painted, and until laid out to its end: Qt lays a table out whole,
// a letter as it is shown), then saved; beside a letter of the same size, so
// that the time per MB compares with text's. A save of the reload must give
// the same bytes.
void tableLoadAndSave(const Shape &shape)
{
    std::fflush(stdout);
    const double mb = shape.rtf.size() / 1e6;
    const auto measure = [](const QByteArray &rtf, double *headlessMs, double *shownMs, double *laidOutMs,
                            double *saveMs) {
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        editor.resize(800, 600);
        *headlessMs = timed([&] { editor.LoadFromStream(rtf); });
        QByteArray saved;
        *saveMs = timed([&] { saved = editor.SaveToStream(); });
        TRichEdit shown;
        SetUpMessageEditor(&shown);
        shown.resize(800, 600);
        shown.show();
        QCoreApplication::processEvents();
        *shownMs = 1e30;
        for (int i = 0; i < 3 && (i == 0 || *shownMs < 1000); ++i) {
            QElapsedTimer t;
            t.start();
            shown.LoadFromStream(rtf);
            shown.repaint();
            QCoreApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            shown.document()->documentLayout()->documentSize();
            if (ms < *shownMs) {
                *shownMs = ms;
                *laidOutMs = t.nsecsElapsed() / 1e6;
            }
        }
        TRichEdit again;
        SetUpMessageEditor(&again);
        again.LoadFromStream(saved);
        return again.SaveToStream() == saved;
    };
    double headless = 0, shown = 0, laidOut = 0, save = 0;
    const bool same = measure(shape.rtf, &headless, &shown, &laidOut, &save);
    double textHeadless = 0, textShown = 0, textLaidOut = 0, textSave = 0;
    measure(letter(QString(), int(shape.rtf.size()), 96).rtf, &textHeadless, &textShown, &textLaidOut, &textSave);
    std::printf("%-34s %5.2f MB | ms/MB, letter of the same size beside: load %5.1f (%5.1f), shown %6.1f (%5.1f), "
                "laid out %6.1f (%6.1f), save %5.1f (%5.1f) | load %6.1f ms, shown %6.1f ms | saved again the same: %s\n",
                qPrintable(shape.name), mb, headless / mb, textHeadless / mb, shown / mb, textShown / mb, laidOut / mb,
                textLaidOut / mb, save / mb, textSave / mb, headless, shown, same ? "yes" : "no");
}

} // namespace

// causelin-bench [formatted] [perf [FILE]] [shapes] [tables] [heavy] [letter] [pictures] [open]: the parts to run, all by default.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (IsStartupChild(argc, argv))
        return RunStartupChild(argc, argv);
    startSpawner();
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
        loadShape(borderedTable(2000));
        loadShape(fontsAndColours(500));
        loadShape(letter(QStringLiteral("5 MB in one paragraph"), 5000000, 0));
        emptyParagraphsAgainstCheapestBuild(200000);
        std::printf("\n");
    }
    if (wanted("tables")) {
        std::printf("Tables: load into an editor not shown and into a shown one, save\n");
        for (const int rows : {2000, 4000, 8000})
            tableLoadAndSave(borderedTable(rows));
        tableLoadAndSave(table(8000));
        std::printf("\n");
    }
    if (wanted("heavy")) {
        std::printf("Shapes that once took time in the square of their size: load into an editor not shown and "
                    "into a shown editor\n");
        loadHeadlessAndShown(manyFonts(3000), true);
        loadHeadlessAndShown(manyFonts(25000), true);
        loadHeadlessAndShown(manyFonts(100000), false);
        loadHeadlessAndShown(lineBreaks(200000), true);
        loadHeadlessAndShown(lineBreaks(500000), true);
        std::printf("\n");
    }
    if (wanted("letter")) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lettre-uc1.rtf"));
        const QByteArray rtf = libreOfficeLetter(2 * 1024 * 1024);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly) && f.write(rtf) == rtf.size()) {
            f.close();
            compareProcesses(file, "A LibreOffice letter, accents as \\uN\\'hh, paragraph spacing");
            loadHeadlessAndShown(Shape{QStringLiteral("The same letter"), rtf, QString()}, true);
        }
        std::printf("\n");
    }
    if (wanted("pictures")) {
        RunPictureShapes();
        std::printf("\n");
    }
    if (wanted("open")) {
        std::printf("Opening a letter into a shown editor (offscreen)\n");
        openShown(letter(QStringLiteral("5 MB letter"), 5000000, 96));
        openShown(letter(QStringLiteral("50 MB letter"), 50000000, 96));
        std::printf("\n");
    }
    if (wanted("copy")) {
        std::printf("Copier: the whole command in a shown window, beside the export tool's whole run\n");
        QTemporaryDir dir;
        const auto write = [&](const QString &name, const QByteArray &rtf) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(rtf) == rtf.size();
        };
        if (write(QStringLiteral("logo.rtf"), LogoTemplate(500000)))
            copyBeside(QStringLiteral("1 MB letter with a logo"), dir.filePath(QStringLiteral("logo.rtf")));
        if (write(QStringLiteral("lettre.rtf"), libreOfficeLetter(1024 * 1024)))
            copyBeside(QStringLiteral("1 MB LibreOffice letter"), dir.filePath(QStringLiteral("lettre.rtf")));
        if (QFileInfo(perfFile).isFile())
            copyBeside(QFileInfo(perfFile).fileName(), QFileInfo(perfFile).canonicalFilePath());
        std::printf("\n");
    }
    if (wanted("hover")) {
        std::printf("Resting the pointer on a number: the preview of its file (goal: a few ms whatever its size)\n");
        QTemporaryDir dir;
        const auto previewMs = [&](const char *name, const QByteArray &rtf) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
                return;
            f.close();
            QString text;
            const double ms = timed([&] { text = TRichEdit::PreviewFile(f.fileName()); });
            std::printf("  %-34s %5.2f MB: %6.2f ms, %d characters shown\n", name, rtf.size() / 1e6, ms, int(text.size()));
        };
        previewMs("5 MB letter", libreOfficeLetter(5 * 1024 * 1024));
        previewMs("5 MB signature logo after the text", LogoTemplate(2500000));
        // The worst: a letter head whose logo stands before the text.
        QByteArray logoFirst = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip ";
        logoFirst += QByteArray(7 * 1024 * 1024, 'a');
        logoFirst += "}\\par Madame, Monsieur,\\par}";
        previewMs("7 MB logo before the text", logoFirst);
        std::printf("\n");
    }
    if (wanted("sidefiles")) {
        RunSideFilesBench();
        std::printf("\n");
    }
    if (wanted("startup"))
        RunStartupBench(QCoreApplication::applicationFilePath());
    return 0;
}
