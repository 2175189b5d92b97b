// Loads a message file through the editor's own code path and prints what
// the editor holds: its plain text, the RTF a save would write, or (later)
// the e-mail HTML document.
#include "lib/HtmlExport.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {
int usage()
{
    std::fputs("usage: causelin-export --text|--rtf|--html FILE\n", stderr);
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return usage();
    const QString mode = args.at(1);
    const QString path = args.at(2);
    if (mode != QLatin1String("--text") && mode != QLatin1String("--rtf") && mode != QLatin1String("--html"))
        return usage();

    TRichEdit editor;
    try {
        editor.LoadFromFile(path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "causelin-export: %s\n", ExceptionMessage(e).toLocal8Bit().constData());
        return 1;
    }
    QByteArray out;
    if (mode == QLatin1String("--text"))
        out = editor.Text().toUtf8();
    else if (mode == QLatin1String("--html")) {
        QStringList lines;
        TJvRichEditToHtml().ConvertToHtmlStrings(&editor, lines);
        out = lines.join(QStringLiteral("\r\n")).toUtf8();
    } else
        out = editor.SaveToStream();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
