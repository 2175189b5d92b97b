#pragma once
// Shared helpers of the tests: a temporary application folder in which the
// program believes its executable lives, so that settings, side files and
// the message folder never touch the real user's files.
#include "lib/kx32_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

class TempAppDir {
public:
    explicit TempAppDir(const QString &exeName = QStringLiteral("causelin"))
    {
        QVERIFY2(m_dir.isValid(), "temporary folder");
        SetExePathOverride(m_dir.path() + QLatin1Char('/') + exeName);
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/xdg-data")).toUtf8());
    }
    ~TempAppDir() { SetExePathOverride(QString()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString iniPath() const { return GetIniFileName(); }
    QString messageDir() const { return file(QStringLiteral("RTF")); }

    void write(const QString &name, const QByteArray &content) const
    {
        const QString p = file(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// While alive, the process obeys the permission bits of files and folders even
// when it runs as root (as CI does): the capabilities that let root write
// anywhere are taken out of its effective set, and given back at the end.
class ObeyPermissionBits {
public:
    ObeyPermissionBits()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~ObeyPermissionBits()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_active = false;
};

// While alive, no file of the process can grow past `bytes`: writes beyond
// fail as on a full disk (the signal the limit raises is ignored, so that the
// write returns its error instead).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

// The character format of a document's character at `position`.
inline QTextCharFormat formatAt(const QTextDocument *doc, int position)
{
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(position + 1);
    return c.charFormat();
}
