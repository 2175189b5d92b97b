// libFuzzer target for the RTF reader: whatever the bytes, reading must end
// without a crash, a hang or unbounded memory, and what was read must be
// writable and read back to the same text.
#include "platform/rtf/Codec.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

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
    QTextDocument doc;
    QTextCursor cursor(&doc);
    Rtf::Read(rtf, cursor, QTextCharFormat());
    if (doc.characterCount() > rtf.size() + 1)
        std::abort(); // text out of nothing
    const QByteArray written = Rtf::Write(doc, QTextCharFormat());
    QTextDocument back;
    QTextCursor backCursor(&back);
    Rtf::Read(written, backCursor, QTextCharFormat());
    if (back.toRawText() != doc.toRawText())
        std::abort(); // the writer lost or changed text
    return 0;
}
