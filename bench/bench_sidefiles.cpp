// The side files as a user meets them: a start and a close with a recent list
// of 600,000 lines (cut to 20 at close), and a phrase learned into a list of
// 100,000 phrases, which writes that list at once.
#include "bench_sidefiles.h"
#include "bench_support.h"

#include "lib/kx32_ini.h"
#include "platform/Dialogs.h"
#include "platform/SimpleCombo.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QByteArray numberedLines(const char *prefix, int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += prefix + QByteArray::number(i) + "\r\n";
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void RunSideFilesBench()
{
    std::printf("Side files: start and close with a long recent list, a phrase learned into a long list\n");
    ScriptedDialogs dialogs; // the notices are answered, never shown
    QTemporaryDir dir;
    SetExePathOverride(dir.filePath(QStringLiteral("causelin")));

    double start = 0, close = 0;
    const double whole = timed([&] {
        writeFile(dir.filePath(QStringLiteral("DERNIERS.TXT")), numberedLines("message ", 600000));
        QElapsedTimer t;
        t.start();
        auto form = std::make_unique<TForm1>();
        start = t.nsecsElapsed() / 1e6;
        t.restart();
        form->close();
        close = t.nsecsElapsed() / 1e6;
    });
    std::printf("  recent list of 600,000 lines: start %8.1f ms, close %8.1f ms (best whole %8.1f ms)\n", start, close,
                whole);

    writeFile(dir.filePath(QStringLiteral("Liste1.txt")), numberedLines("phrase ", 100000));
    auto form = std::make_unique<TForm1>();
    int n = 0;
    const double learn = timed([&] {
        form->Liste[0]->SetText(QStringLiteral("nouvelle phrase %1").arg(++n));
        form->ListeExit(form->Liste[0]);
    });
    std::printf("  a phrase learned into a list of 100,000 phrases, written at once: %8.1f ms\n", learn);
    form.reset();
    SetExePathOverride(QString());
}
