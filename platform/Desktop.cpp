#include "platform/Desktop.h"
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
bool MoveToTrash(const QString &path) { return QFile::moveToTrash(path); }
bool OpenFolderInFileManager(const QString &dir) { return QDesktopServices::openUrl(QUrl::fromLocalFile(dir)); }
bool IsReadOnly(const QString &path)
{
    QFileInfo fi(path);
    return fi.exists() && !(fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther | QFile::WriteUser));
}
bool SetReadOnly(const QString &path, bool locked)
{
    QFile f(path);
    QFile::Permissions p = f.permissions();
    if (locked) p &= ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther | QFile::WriteUser);
    else p |= QFile::WriteOwner | QFile::WriteUser | QFile::ReadOwner | QFile::ReadUser;
    return f.setPermissions(p);
}
