#include "platform/Desktop.h"

#include "platform/FileNames.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

// The permission bits are read and set with stat and chmod directly: Qt's
// "user" permissions come from access(), which grants the super-user every
// right, so they cannot tell a locked file from an unlocked one.
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

bool fileMode(const QString &path, mode_t &mode)
{
    struct stat st;
    if (path.isEmpty() || ::stat(NativeFileName(path).constData(), &st) != 0)
        return false;
    mode = st.st_mode & 07777;
    return true;
}

// The permissions a newly created file gets under the process's umask; the
// owner keeps read and write whatever the mask.
mode_t unlockedMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return (0644 & ~mask) | S_IRUSR | S_IWUSR;
}

} // namespace

// Qt builds the trash inside the user's data folder but does not create that
// folder; when it is missing, Qt falls back to "files" and "info" folders in
// the current directory (the message folder). The data folder is therefore
// made sure of first.
bool MoveToTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    return QFile::moveToTrash(path);
}

bool OpenFolderInFileManager(const QString &dir)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

bool IsReadOnly(const QString &path)
{
    mode_t mode = 0;
    return fileMode(path, mode) && (mode & kWriteBits) == 0;
}

bool SetReadOnly(const QString &path, bool locked)
{
    mode_t mode = 0;
    if (!fileMode(path, mode))
        return false;
    const mode_t wanted = locked ? mode & ~kWriteBits : unlockedMode();
    return ::chmod(NativeFileName(path).constData(), wanted) == 0;
}
