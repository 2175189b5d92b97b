#include "platform/Desktop.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The freedesktop trash, worked on the file's own bytes: a name that is not
// UTF-8 goes to the trash as it is, and is put back as it was.
namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool isOwnFolder(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes a folder for the trash's use alone (no error when it is there).
bool makeTrashFolder(const QByteArray &path)
{
    return (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST) && isOwnFolder(path);
}

// The top folder of the file system that holds `folder`.
QByteArray mountTop(const QByteArray &folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const QByteArray parent = folderOf(top);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

struct TrashPlace {
    QByteArray folder;  // holds "files" and "info"
    QByteArray top;     // the file system's top folder, for a trash there; empty for the home trash
};

// The home trash for a file on the file system of the user's data folder;
// otherwise the trash at the top of the file's own file system: the shared
// ".Trash/<uid>" when the administrator made ".Trash" (sticky, no link),
// else ".Trash-<uid>".
bool trashFor(const QByteArray &realFolder, dev_t device, TrashPlace *place)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    const QByteArray home = NativeFileName(dataHome);
    struct stat st;
    if (::stat(home.constData(), &st) == 0 && st.st_dev == device) {
        place->folder = home + "/Trash";
        place->top.clear();
        return makeTrashFolder(place->folder);
    }
    const QByteArray top = mountTop(realFolder, device);
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray shared = base + "/.Trash";
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)
        && makeTrashFolder(shared + '/' + uid)) {
        place->folder = shared + '/' + uid;
        place->top = top;
        return true;
    }
    if (makeTrashFolder(base + "/.Trash-" + uid)) {
        place->folder = base + "/.Trash-" + uid;
        place->top = top;
        return true;
    }
    return false;
}

// The n-th name tried in the trash for `name`: the name itself, then
// "stem-n.ext".
QByteArray trashedName(const QByteArray &name, int n)
{
    if (n == 0)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray number = '-' + QByteArray::number(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

} // namespace

bool MoveToTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray source = NativeFileName(path);
    if (!source.startsWith('/'))
        source = QFile::encodeName(QDir::currentPath()) + '/' + source;
    while (source.size() > 1 && source.endsWith('/'))
        source.chop(1);
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return false;
    const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    char real[PATH_MAX];
    if (name.isEmpty() || name == "." || name == ".." || !::realpath(folderOf(source).constData(), real))
        return false;
    const QByteArray realFolder(real);

    TrashPlace place;
    if (!trashFor(realFolder, st.st_dev, &place) || !makeTrashFolder(place.folder + "/files")
        || !makeTrashFolder(place.folder + "/info"))
        return false;
    // The place to put it back: absolute for the home trash, from the top
    // folder for a trash at the top of another file system.
    QByteArray origin = source;
    if (!place.top.isEmpty()) {
        const QByteArray full = (realFolder == "/" ? QByteArray() : realFolder) + '/' + name;
        origin = place.top == "/" ? full.mid(1) : full.mid(place.top.size() + 1);
    }
    const QByteArray info = "[Trash Info]\nPath=" + origin.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';

    for (int n = 0; n < 10000; ++n) {
        const QByteArray trashed = trashedName(name, n);
        const QByteArray target = place.folder + "/files/" + trashed;
        const QByteArray infoPath = place.folder + "/info/" + trashed + ".trashinfo";
        struct stat taken;
        if (::lstat(target.constData(), &taken) == 0)
            continue;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == ssize_t(info.size());
        const bool closed = ::close(fd) == 0;
        if (written && closed && ::rename(source.constData(), target.constData()) == 0)
            return true;
        ::unlink(infoPath.constData());
        return false;
    }
    return false;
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
