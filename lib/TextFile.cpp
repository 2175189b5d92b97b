#include "lib/TextFile.h"
#include <QFile>
TextLines LoadTextLines(const QString &path)
{
    TextLines r; QFile f(path); if (f.open(QIODevice::ReadOnly)) r.lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}
void SaveTextLines(const QString &path, const QStringList &lines, TextEncoding)
{
    QFile f(path); if (f.open(QIODevice::WriteOnly)) for (const QString &l : lines) f.write((l + QStringLiteral("\r\n")).toUtf8());
}
