#pragma once
// A list kept in a side file beside the executable (a phrase list, the hours,
// the minutes, the recent list).
//
// The file is written only when the list changed since it was read or last
// written, so that an unchanged file keeps its bytes. A write merges this
// program's changes with what is on disk at that moment: another copy of the
// program working on the same folder keeps the entries it added, and an entry
// this copy deleted goes. A file that could not be read is never written
// over: the list goes to a new file beside it, "Liste2 (2).txt".
#include "lib/TextFile.h"

#include <QString>
#include <QStringList>

class TSideFile {
public:
    // `startItems`: what the list holds before its file is read.
    TSideFile(const QString &path, const QStringList &startItems, int maxItems = -1);

    const QString &Path() const { return m_path; }
    // Where the list is written: the file itself, or the file beside it once
    // the file could not be read.
    QString Target() const { return m_target; }

    // Reads the file. Missing leaves the list's items as they are (the file
    // is created at the next save); Failed leaves them too, with the reason.
    FileReadResult Load(QStringList &items, QString *reason);

    // True when a save would write something.
    bool NeedsSave(const QStringList &items) const;

    struct Saved {
        QStringList items; // the list as it stands on disk now
        QString aside;     // the file beside it, when it was first used by this save
    };
    // Writes the list when it needs it, merged with what is on disk. Raises
    // EFileError when the file cannot be written; the list is then still
    // counted as changed.
    Saved Save(const QStringList &items);

    // The list as another copy left it on disk, with this copy's changes:
    // the entries of `mine` that the other copy did not delete, in their
    // order, followed by the entries the other copy added. `base` is the list
    // as both last saw it.
    static QStringList Merge(const QStringList &base, const QStringList &mine, const QStringList &disk);
    // "Liste2 (2).txt", "Liste2 (3).txt", ...: the first name beside `path`
    // that nothing has.
    static QString FreeNameBeside(const QString &path);

private:
    QStringList limited(QStringList items) const;

    QString m_path;
    QString m_target;           // empty until a name beside a failed file is chosen
    QStringList m_base;         // the list as last read from or written to the target
    TextEncoding m_encoding = TextEncoding::Utf8;
    int m_maxItems = -1;
    bool m_createIfMissing = false; // the file was missing at start: the first save creates it
};
