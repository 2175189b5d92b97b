/*
 * Times the Copier command in a shown main window that has a template loaded and its executable
 * path set inside a temporary folder, and returns the milliseconds along with the size of the HTML
 * left on the clipboard.
 */
#include "bench_copy.h"

#include "bench_support.h"
#include "lib/kx32_ini.h"
#include "platform/RichEdit.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

double CopierMs(const QString &file, qint64 *htmlBytes)
{
    QTemporaryDir dir;
    // The RTF subfolder is created before the window opens; if that fails, the run returns -1.
    if (!dir.isValid() || !QDir().mkpath(dir.filePath(QStringLiteral("RTF"))))
        return -1;
    SetExePathOverride(dir.filePath(QStringLiteral("causelin")));
    double ms = -1;
    {
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();
        try {
            form.RTF->LoadFromFile(file);
        } catch (...) {
            SetExePathOverride(QString());
            return -1;
        }
        QCoreApplication::processEvents();
        ms = timed([&] { form.BTN_COPYExecute(); });
        const QMimeData *data = QApplication::clipboard()->mimeData();
        *htmlBytes = data ? data->html().toUtf8().size() : 0;
        form.hide();
    }
    SetExePathOverride(QString());
    return ms;
}
