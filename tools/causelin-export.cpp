// Loads a message file into an editor set up as the window sets up its
// message editor, through the editor's own code path, and prints what the
// editor holds: its plain text (UTF-8), the RTF a save would write, the
// e-mail document (lines joined by CR LF, as the window keeps it), or what
// Copier puts on the clipboard: its HTML and its plain text.
// Each output mode is one entry of kModes.
#include "lib/HtmlExport.h"
#include "lib/MailClipboard.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"
#include "ui/MessageEditors.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

QString mailDocument(const TRichEdit &editor)
{
    return RichTextToHtmlLines(*editor.document(), editor.DefaultCharFormat()).join(QStringLiteral("\r\n"));
}

struct Mode {
    const char *option;
    QByteArray (*output)(const TRichEdit &editor);
};

const Mode kModes[] = {
    {"--text", [](const TRichEdit &e) { return e.Text().toUtf8(); }},
    {"--rtf", [](const TRichEdit &e) { return e.SaveToStream(); }},
    {"--document", [](const TRichEdit &e) { return mailDocument(e).toUtf8(); }},
    {"--html", [](const TRichEdit &e) { return MailClipboardHtml(mailDocument(e)).toUtf8(); }},
    {"--plain", [](const TRichEdit &e) { return MailPlainText(mailDocument(e)).toUtf8(); }},
};

int usage()
{
    std::fputs("usage: causelin-export ", stderr);
    for (const Mode &m : kModes)
        std::fprintf(stderr, "%s%s", &m == kModes ? "" : "|", m.option);
    std::fputs(" FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 3)
        return usage();
    const Mode *mode = nullptr;
    for (const Mode &m : kModes) {
        if (std::strcmp(argv[1], m.option) == 0)
            mode = &m;
    }
    if (!mode)
        return usage();
    QApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[2]);

    TRichEdit editor;
    SetUpMessageEditor(&editor);
    try {
        editor.LoadFromFile(path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "causelin-export: %s\n", ExceptionMessage(e).toLocal8Bit().constData());
        return 1;
    }
    const QByteArray out = mode->output(editor);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
