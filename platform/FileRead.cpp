/*
 * Reads a small file whole without waiting or reading past a bound. It opens without blocking,
 * checks the file's type and size on the open descriptor, then reads in a loop that grows the
 * buffer to at most one byte past the bound, which catches a file that grew after the check.
 * NothingAt tells a wholly absent name from a link that leads nowhere.
 */
#include "platform/FileRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileReadResult fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return FileReadResult::Failed;
}

} // namespace

bool NothingAt(const QString &path)
{
    struct stat st {};
    // lstat looks at the name itself, not at a link's target, so a link that leads nowhere still
    // counts as something and gives Failed rather than Missing.
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

FileReadResult ReadWholeFile(const QString &path, qint64 maxBytes, QByteArray &data, QString *reason)
{
    data.clear();
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Kept before NothingAt, whose lstat may change errno.
        const int error = errno;
        if (error == ENOENT && NothingAt(path))
            return FileReadResult::Missing;
        return fail(reason, systemReason(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(reason, systemReason(errno));
    if (S_ISDIR(st.st_mode))
        return fail(reason, QStringLiteral("c'est un dossier"));
    if (!S_ISREG(st.st_mode))
        return fail(reason, QStringLiteral("ce n'est pas un fichier ordinaire"));
    // A bound of 1048576 gives "il dépasse 1 Mo"; one of 1000 gives "il dépasse 1000 octets".
    const QString tooLarge = maxBytes % (1024 * 1024) == 0
        ? QStringLiteral("il dépasse %1 Mo").arg(maxBytes / (1024 * 1024))
        : QStringLiteral("il dépasse %1 octets").arg(maxBytes);
    if (st.st_size > maxBytes)
        return fail(reason, tooLarge);

    // The size is read again as the bytes come: a file that grows meanwhile
    // is still cut off at the bound.
    data.resize(qsizetype(st.st_size));
    qint64 done = 0;
    for (;;) {
        // With maxBytes 10 and a 10-byte file, the full buffer grows to min(4106, 11) = 11. A read
        // of 0 then ends the loop, while one more byte fills the buffer and fails as too large.
        if (done == data.size()) {
            if (done > maxBytes) {
                data.clear();
                return fail(reason, tooLarge);
            }
            data.resize(qsizetype(qMin<qint64>(done + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            data.clear();
            return fail(reason, systemReason(error));
        }
        if (n == 0)
            break;
        done += n;
    }
    data.resize(qsizetype(done));
    return FileReadResult::Read;
}
