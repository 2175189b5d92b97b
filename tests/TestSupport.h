#pragma once
// Shared helpers of the tests: a temporary application folder in which the
// program believes its executable lives, so that settings, side files and
// the message folder never touch the real user's files.
#include "lib/kx32_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
