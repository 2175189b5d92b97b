// libFuzzer target for the RTF reader: whatever the bytes, reading must end
// without a crash, a hang or unbounded memory, what was read must be writable
// and read back to the same text and objects, and the saves must settle by
// the second: a third gives the second's bytes. Pictures hold no more bytes
// than the input, and drawing them (small) decodes what they hold safely.
#include "platform/rtf/Codec.h"
#include "platform/rtf/Preview.h"
#include "platform/rtf/Pictures.h"

#include <QGuiApplication>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

// The text and objects a save must keep. Objects side by side may come back
// as one (hidden runs that write alike are written as one run), and an empty
// cell that no row of a malformed table defines goes: the table marks are
// left out.
static QString whatASaveKeeps(QString text)
{
    text.remove(QChar(0xFDD0)).remove(QChar(0xFDD1));
    const QString two(2, QChar::ObjectReplacementCharacter);
    while (text.contains(two))
        text.replace(two, QString(QChar::ObjectReplacementCharacter));
    return text;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray rtf(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!Rtf::LooksLikeRtf(rtf))
        rtf.prepend("{\\rtf1 "); // spend the time inside the reader
    // Read as a whole document, or streamed into one, as the first byte says.
    const bool whole = size > 0 && (data[0] & 1);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    Rtf::Read(rtf, cursor, QTextCharFormat(), whole);
    if (doc.characterCount() > rtf.size() + 1)
        std::abort(); // text out of nothing
    // The tooltip's quick reading of the same data: bounded, whatever it holds.
    if (Rtf::PreviewText(rtf, 100, 5).size() > 101)
        std::abort();
    qint64 pictureBytes = 0;
    QSet<int> seen;
    int drawn = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || seen.contains(it.fragment().charFormatIndex()))
                continue;
            seen.insert(it.fragment().charFormatIndex());
            pictureBytes += f.property(Rtf::kPictureDataProperty).toByteArray().size();
            for (const QVariant &more : f.property(Rtf::kPictureMoreDataProperty).toList())
                pictureBytes += more.toByteArray().size();
            if (drawn++ < 4)
                Rtf::PictureImage(f.toImageFormat(), QSize(48, 48));
        }
    }
    if (pictureBytes > rtf.size())
        std::abort(); // picture bytes out of nothing
    const QByteArray written = Rtf::Write(doc, QTextCharFormat());
    QTextDocument back;
    QTextCursor backCursor(&back);
    Rtf::Read(written, backCursor, QTextCharFormat(), whole);
    if (whatASaveKeeps(back.toRawText()) != whatASaveKeeps(doc.toRawText()))
        std::abort(); // the writer lost or changed text, or an object
    // A file read in a form no program writes may be written otherwise the
    // second time; from then on every save gives the same bytes: nothing
    // grows or moves from save to save.
    const QByteArray second = Rtf::Write(back, QTextCharFormat());
    if (second != written) {
        QTextDocument again;
        QTextCursor againCursor(&again);
        Rtf::Read(second, againCursor, QTextCharFormat(), whole);
        if (whatASaveKeeps(again.toRawText()) != whatASaveKeeps(doc.toRawText()))
            std::abort(); // the second save lost or changed text, or an object
        if (Rtf::Write(again, QTextCharFormat()) != second)
            std::abort(); // the saves do not settle
    }
    return 0;
}
