#include "platform/FileWrite.h"

#include <QSaveFile>

bool ReplaceFileContent(const QString &path, const QByteArray &data, QString *reason)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: with a buffered save file a small content that does not fit
    // on the disk fails only at the final flush, and commit() would still put
    // the empty temporary file in place of the good one.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok) {
        qint64 done = 0;
        while (ok && done < data.size()) {
            const qint64 n = file.write(data.constData() + done, data.size() - done);
            ok = n > 0;
            done += qMax<qint64>(n, 0);
        }
        ok = ok && file.error() == QFileDevice::NoError;
        if (!ok) {
            if (reason)
                *reason = file.errorString();
            file.cancelWriting(); // the temporary file goes, the old file stays
            return false;
        }
        ok = file.commit();
    }
    if (!ok && reason)
        *reason = file.errorString();
    return ok;
}
