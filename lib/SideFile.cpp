/*
 * Keeps a list in step with its side file. Load records what was read as m_base, the list both
 * copies last saw, and Save trims the list, compares it with m_base, rereads the target, merges
 * with Merge and writes through SaveTextLines. Without a successful Load, the start items serve as
 * the base. A failed read clears m_target, so Save picks a free name beside the file and keeps
 * using it.
 */
#include "lib/SideFile.h"

#include <QSet>

TSideFile::TSideFile(const QString &path, const QStringList &startItems, int maxItems)
    : m_path(path)
    , m_target(path)
    , m_base(startItems)
    , m_maxItems(maxItems)
{
}

QStringList TSideFile::limited(QStringList items) const
{
    // A negative limit means no limit; otherwise only the first m_maxItems entries are kept.
    if (m_maxItems >= 0 && items.size() > m_maxItems)
        items.erase(items.begin() + m_maxItems, items.end());
    return items;
}

FileReadResult TSideFile::Load(QStringList &items, QString *reason)
{
    TextLines text;
    const FileReadResult result = ReadTextLines(m_path, text, reason);
    switch (result) {
    case FileReadResult::Read:
        items = text.lines;
        m_base = text.lines;
        m_encoding = text.encoding;
        break;
    case FileReadResult::Missing:
        m_createIfMissing = true;
        break;
    case FileReadResult::Failed:
        m_target.clear(); // never written over: the list goes beside it
        break;
    }
    return result;
}

bool TSideFile::NeedsSave(const QStringList &items) const
{
    if (limited(items) != m_base)
        return true;
    return m_createIfMissing && NothingAt(m_target);
}

TSideFile::Saved TSideFile::Save(const QStringList &list)
{
    const QStringList items = limited(list);
    Saved saved{items, QString()};
    if (!NeedsSave(items))
        return saved;

    QString target = m_target;
    bool beside = target.isEmpty();
    QStringList result = items;
    if (!beside) {
        TextLines disk;
        switch (ReadTextLines(target, disk)) {
        case FileReadResult::Read:
            // The merge is trimmed again, since entries the other copy added can push it past the
            // limit.
            result = limited(Merge(m_base, items, disk.lines));
            if (result == disk.lines) { // already on disk as it should be: its bytes stay
                m_base = result;
                m_createIfMissing = false;
                saved.items = result;
                return saved;
            }
            break;
        case FileReadResult::Missing:
            break;
        case FileReadResult::Failed:
            beside = true;
            break;
        }
    }
    if (beside)
        target = FreeNameBeside(m_path);

    // If writing throws, m_base and the flag below keep their old values, so NeedsSave still
    // reports a change.
    m_encoding = SaveTextLines(target, result, m_encoding);
    if (beside)
        saved.aside = target;
    // From now on the beside name is the target, so later saves reread and merge with that file.
    m_target = target;
    m_base = result;
    m_createIfMissing = false;
    saved.items = result;
    return saved;
}

QStringList TSideFile::Merge(const QStringList &base, const QStringList &mine, const QStringList &disk)
{
    if (disk == base)
        return mine;
    const QSet<QString> inBase(base.begin(), base.end());
    const QSet<QString> inMine(mine.begin(), mine.end());
    const QSet<QString> onDisk(disk.begin(), disk.end());
    QStringList result;
    for (const QString &item : mine) {
        // Example: base [a,b], mine [a,c], disk [b,d]. The other copy deleted a, so it goes; c was
        // added here and stays; b was deleted here; d is appended. The result is [c,d].
        if (!inBase.contains(item) || onDisk.contains(item))
            result << item;
    }
    for (const QString &item : disk) {
        if (!inBase.contains(item) && !inMine.contains(item))
            result << item;
    }
    return result;
}

QString TSideFile::FreeNameBeside(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash, so "dir.x/List" has no extension and becomes
    // "dir.x/List (2)".
    if (dot <= slash)
        dot = path.size();
    const QString stem = path.left(dot), extension = path.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), extension);
        if (NothingAt(candidate))
            return candidate;
    }
}
