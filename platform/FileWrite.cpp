#include "platform/FileWrite.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = qint64(st.st_size);
    return stamp;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a chain of symbolic links leads to (the path itself when it is
// no link, or when the chain cannot be followed to its end).
QByteArray followLinks(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

bool writeAll(int fd, const QByteArray &data, int *error)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// The permissions a new file gets under the process's umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary file the old file's owner, group and permissions, as
// far as the system lets this account: the super-user keeps the owner too,
// another account keeps the group when it belongs to it. Owner and group go
// first, since changing them clears the set-id bits that the mode gives back.
void takeOverAttributes(int fd, const struct stat &old)
{
    if (::geteuid() == 0) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // A file system that keeps no owners (as a shared Windows
            // folder): nothing to keep.
        }
    } else if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not a member of the group: the file gets the account's own.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// Writes the file in place: for folders that take no new file. Room is
// reserved first where the file system can reserve it, so that a full disk
// refuses before any byte of the old content is changed.
bool writeInPlace(const QByteArray &target, const QByteArray &data, int *error, FileStamp *written)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    bool ok = true;
    if (data.size() > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(data.size())) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        *error = errno;
        ok = false;
    }
    ok = ok && writeAll(fd, data, error);
    if (ok && ::ftruncate(fd, off_t(data.size())) != 0) {
        *error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        *error = errno;
        ok = false;
    }
    struct stat st {};
    if (ok && written && ::fstat(fd, &st) == 0)
        *written = stampOf(st);
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    return ok;
}

} // namespace

FileStamp StampOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(NativeFileName(path).constData(), &st) != 0)
        return FileStamp();
    return stampOf(st);
}

bool ReplaceFileContent(const QString &path, const QByteArray &data, QString *reason, FileStamp *written)
{
    const auto fail = [reason](int error) {
        if (reason)
            *reason = systemReason(error);
        return false;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    const QByteArray target = followLinks(NativeFileName(path));
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // A file this account may not write is not replaced either.
    if (existed && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    QByteArray temp = folderOf(target) + "/.causelin-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if ((error == EACCES || error == EPERM) && existed && writeInPlace(target, data, &error, written))
            return true;
        return fail(error);
    }
    if (existed)
        takeOverAttributes(fd, old);
    else
        ::fchmod(fd, newFileMode());

    int error = 0;
    bool ok = writeAll(fd, data, &error);
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    struct stat now {};
    if (ok && ::fstat(fd, &now) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData()); // the old file stays as it was
        return fail(error);
    }
    // The new name itself on disk, as the file's bytes are.
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (written)
        *written = stampOf(now);
    return true;
}
