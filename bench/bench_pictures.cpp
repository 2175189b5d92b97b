/*
 * Builds RTF templates in memory (a letter signed with one large logo, letters with many small
 * pictures, and text-only letters of a chosen size) and times loading and saving them in an
 * unshown editor and loading them into a shown one. The pictures are PNGs of random pixels written
 * in hex, so their size follows their pixel count. Peak memory comes from the export program, run
 * in traced child processes on files written to a temporary folder.
 */
#include "bench_pictures.h"
#include "bench_support.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Pictures.h"
#include "ui/MessageEditors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every generated template starts with this header (one Tahoma font, Windows-1252 text); each
// builder adds its body and the closing brace.
const char kHead[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"
                     "\\viewkind4\\uc1 \\pard\\f0\\fs20 ";

// A PNG of noise, which does not compress: about 3 bytes a pixel.
QByteArray noisePng(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        rng.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.bytesPerLine() / 4);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png;
}

// Writes the hex in lines of 128 digits (64 source bytes), each preceded by CRLF: for example, 100
// bytes become a 128-digit line and a 72-digit line, 204 bytes in all.
QByteArray hexLines(const QByteArray &bytes)
{
    const QByteArray hex = bytes.toHex();
    QByteArray out;
    out.reserve(hex.size() + hex.size() / 64 + 2);
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += "\r\n" + hex.mid(i, 128);
    return out;
}

// The picture as a Word-like pair: the PNG, and a small metafile for older readers.
QByteArray picture(const QByteArray &png, int w, int h)
{
    // The goal size is in twips, at 15 per pixel (1440 per inch divided by 96 pixels), so a
    // picture 48 pixels wide asks for 720 twips.
    const QByteArray size = "\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h) + "\\picwgoal"
        + QByteArray::number(w * 15) + "\\pichgoal" + QByteArray::number(h * 15);
    return "{\\*\\shppict{\\pict" + size + "\\pngblip" + hexLines(png) + "}}{\\nonshppict{\\pict" + size
        + "\\wmetafile8 010009000003b400000004001c00000000000400}}";
}

QByteArray paragraph(int i)
{
    return "Madame, Monsieur, nous avons bien re\\'e7u votre demande num\\'e9ro " + QByteArray::number(i)
        + " et vous en remercions.\\par\r\n";
}

// A signature whose logo is one picture of `logoBytes`.
QByteArray logoTemplate(int logoBytes)
{
    // A noise PNG takes about 3 bytes a pixel, so the side is the square root of a third of the
    // byte count: 2,500,000 gives 833,333 pixels and a side of 912.
    const int side = int(std::sqrt(logoBytes / 3.0));
    QByteArray rtf = kHead;
    for (int i = 0; i < 10; ++i)
        rtf += paragraph(i);
    rtf += picture(noisePng(side, side, 1), side / 4, side / 4) + "\\par\r\nLa direction\\par\r\n}";
    return rtf;
}

// `count` small pictures (about 6 KB each), one per paragraph of text.
QByteArray smallPictures(int count)
{
    QByteArray rtf = kHead;
    // Seeds start at 2 and change with each picture, so no picture repeats the logo's noise (seed
    // 1) or another picture's.
    for (int i = 0; i < count; ++i)
        rtf += paragraph(i) + picture(noisePng(48, 40, quint32(i + 2)), 48, 40) + "\\par\r\n";
    return rtf + "}";
}

// A letter of text only, of about `bytes`.
QByteArray letter(int bytes)
{
    QByteArray rtf = kHead;
    // Adds whole paragraphs until the size is reached, so the result can overshoot by one
    // paragraph; with 0 it is only the header and the brace, which is the empty template used by
    // peakMemory.
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += paragraph(i);
    return rtf + "}";
}


void measure(const char *name, const QByteArray &rtf)
{
    std::fflush(stdout);
    const double mb = rtf.size() / 1e6;
    TRichEdit headless;
    SetUpMessageEditor(&headless);
    headless.resize(800, 600);
    // The counter's change across the unshown editor's load and save; any decoding there is
    // flagged in the printed line.
    const int decodedBefore = Rtf::PicturesDecoded();
    const double loadMs = timed([&] { headless.LoadFromStream(rtf); });
    QByteArray saved;
    const double saveMs = timed([&] { saved = headless.SaveToStream(); });
    const int decodedHeadless = Rtf::PicturesDecoded() - decodedBefore;

    TRichEdit shown;
    SetUpMessageEditor(&shown);
    shown.resize(800, 600);
    shown.show();
    QCoreApplication::processEvents();
    const auto showIt = [&] {
        shown.Clear();
        QCoreApplication::processEvents();
        shown.LoadFromStream(rtf);
        shown.repaint();
        QCoreApplication::processEvents();
    };
    // The first time decodes the pictures shown; then they come from the cache.
    const int decodedBefore2 = Rtf::PicturesDecoded();
    // Timed once on its own, separately from the repeated runs that follow.
    QElapsedTimer first;
    first.start();
    showIt();
    const double firstMs = first.nsecsElapsed() / 1e6;
    const int decodedShown = Rtf::PicturesDecoded() - decodedBefore2;
    const double shownMs = timed(showIt);
    // The save rate is per MB of the saved output, not of the input.
    std::printf("%-22s %5.2f MB: load %6.1f ms (%4.1f ms/MB), save %5.1f ms (%4.1f ms/MB); shown editor %6.1f ms "
                "(first %6.1f ms, %d decoded)%s\n",
                name, mb, loadMs, loadMs / mb, saveMs, saveMs / (saved.size() / 1e6), shownMs, firstMs, decodedShown,
                decodedHeadless ? ", decoded headless!" : "");
}

// Peak resident memory (KiB) of a child process: its VmHWM read when it
// exits (stopped there by ptrace), which counts its own program only, not
// the copy of the bench it was forked from.
long childPeak(const QString &program, const QStringList &args)
{
    // Flushed before fork so that buffered output is not written a second time from the child's
    // copy.
    std::fflush(stdout);
    QList<QByteArray> storage{QFile::encodeName(program)};
    for (const QString &a : args)
        storage << QFile::encodeName(a);
    QVector<char *> argv;
    for (QByteArray &s : storage)
        argv << s.data();
    argv << nullptr;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // The child asks to be traced and stops itself before exec, so the parent can set its
        // options before the program runs; 127 means exec failed.
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        execv(argv[0], argv.data());
        _exit(127);
    }
    long peak = -1;
    int status = 0;
    bool optionsSet = false;
    // The first stop is the child's SIGSTOP, where exit tracing is turned on; the exit event stops
    // the child while its /proc entry still exists; other SIGTRAP stops are swallowed, and every
    // other signal is passed back through PTRACE_CONT.
    while (waitpid(pid, &status, 0) == pid) {
        // The peak counts only when the run exits with status 0, and it stays -1 if the exit stop
        // was never read.
        if (WIFEXITED(status))
            return WEXITSTATUS(status) == 0 ? peak : -1;
        if (WIFSIGNALED(status))
            return -1;
        int forward = 0;
        if (!optionsSet) {
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void *>(long(PTRACE_O_TRACEEXIT)));
            optionsSet = true;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            QFile proc(QStringLiteral("/proc/%1/status").arg(pid));
            if (proc.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : proc.readAll().split('\n')) {
                    // A line such as "VmHWM:  1234 kB" gives 1234, in KiB.
                    if (line.startsWith("VmHWM:"))
                        peak = line.mid(6).trimmed().split(' ').value(0).toLong();
                }
            }
        } else if (WSTOPSIG(status) != SIGTRAP) {
            forward = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(long(forward)));
    }
    return -1;
}

void peakMemory()
{
    QTemporaryDir dir;
    const QString exporter = QCoreApplication::applicationDirPath() + QStringLiteral("/causelin-export");
    const auto write = [&](const QString &name, const QByteArray &rtf) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(rtf);
        return f.fileName();
    };
    // The empty template gives the baseline; the text letter is made as large as the logo template
    // so that both increases compare at one size.
    const QString empty = write(QStringLiteral("empty.rtf"), letter(0));
    const QByteArray five = logoTemplate(2500000);
    const QString logo = write(QStringLiteral("logo.rtf"), five);
    const QString text = write(QStringLiteral("text.rtf"), letter(int(five.size())));
    long base = -1, withLogo = -1, withText = -1;
    for (int i = 0; i < 3; ++i) { // the least of three runs
        // Keeps the smallest successful run and skips failed ones (-1); the result stays -1 only
        // if all three runs fail.
        const auto least = [](long a, long b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
        base = least(base, childPeak(exporter, {QStringLiteral("--rtf"), empty}));
        withLogo = least(withLogo, childPeak(exporter, {QStringLiteral("--rtf"), logo}));
        withText = least(withText, childPeak(exporter, {QStringLiteral("--rtf"), text}));
    }
    if (base < 0 || withLogo < 0 || withText < 0) {
        std::printf("causelin-export --rtf: could not run %s\n", qPrintable(exporter));
        return;
    }
    // Each ratio divides the growth above the empty template by the logo template's own size in
    // MiB.
    const double mib = five.size() / 1048576.0;
    std::printf("causelin-export --rtf peak memory (load and save), above an empty template's %.1f MiB:\n"
                "  %.2f MiB template with a picture: +%.1f MiB (%.2fx its size; goal <= 4x)\n"
                "  %.2f MiB letter of text:          +%.1f MiB (%.2fx its size)\n",
                base / 1024.0, mib, (withLogo - base) / 1024.0, (withLogo - base) / 1024.0 / mib, mib,
                (withText - base) / 1024.0, (withText - base) / 1024.0 / mib);
}

} // namespace

void RunPictureShapes()
{
    std::printf("Pictures: load headless, load into a shown editor, save (a letter of text of the same size beside)\n");
    const QByteArray logo1 = logoTemplate(1000000);
    const QByteArray logo4 = logoTemplate(4000000);
    measure("1 MB logo in hex", logo1);
    measure("4 MB logo in hex", logo4);
    // Each text letter matches the size of the picture template before it, so the per-MB figures
    // compare text with pictures.
    measure("text letter, as large", letter(int(logo4.size())));
    const QByteArray small200 = smallPictures(200);
    measure("200 small pictures", small200);
    measure("800 small pictures", smallPictures(800));
    measure("text letter, as large", letter(int(small200.size())));
    peakMemory();
}

QByteArray LogoTemplate(int logoBytes)
{
    return logoTemplate(logoBytes);
}
