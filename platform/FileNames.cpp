#include "platform/FileNames.h"

#include <QStringDecoder>

#include <sys/stat.h>

QString DecodeFileName(const QByteArray &name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(name);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(name);
}

QByteArray NativeFileName(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    struct stat st;
    if (path.isEmpty() || ::lstat(utf8.constData(), &st) == 0)
        return utf8;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString base = path.mid(slash + 1);
    bool latin1 = false;
    for (const QChar c : base) {
        if (c.unicode() > 0xFF)
            return utf8;
        latin1 = latin1 || c.unicode() > 0x7F;
    }
    if (!latin1)
        return utf8;
    const QByteArray other = path.left(slash + 1).toUtf8() + base.toLatin1();
    return ::lstat(other.constData(), &st) == 0 ? other : utf8;
}

bool IsFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(NativeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
