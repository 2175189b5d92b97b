#pragma once
// The one way the program replaces a file on disk, and what tells one state
// of a file from another.
#include <QByteArray>
#include <QString>

// A file's state as the program last knew it: the time of its last change
// (nanoseconds) and its size. Another program's write changes one or both.
struct FileStamp {
    bool exists = false;
    qint64 modified = 0;
    qint64 size = 0;

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && modified == other.modified && size == other.size;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// The state of the file at `path` now (through links); `exists` is false
// when there is none.
FileStamp StampOf(const QString &path);

// Replaces the content of `path` with `data` in one step: the bytes go to a
// temporary file beside it, which takes the file's place only once every byte
// is on disk, so a failed write (full disk, quota, removed medium) leaves the
// old file whole. The temporary file has a short name of its own, so that a
// file whose name is as long as the file system allows is saved too.
//
// The new file keeps the old one's permissions and its group where the
// system allows it (the account belongs to that group), and its owner too
// when the super-user saves. A link is followed: the file it leads to is
// replaced and the link stays. A file with several names (hard links) gets a
// file of its own under the name written: its other names keep the text they
// had. Writing in place would change them too, but a crash or a full disk in
// the middle would then spoil every name at once, and a backup that shares
// the file's data through such links would be changed with it.
//
// When the folder refuses a temporary file but the file itself may be
// written, the file is written in place, its room reserved first where the
// file system can, so that a full disk refuses before a byte changes.
//
// Returns false with the system's reason in `reason` on failure. On success
// `written`, when given, receives the state of the file as written.
bool ReplaceFileContent(const QString &path, const QByteArray &data, QString *reason = nullptr,
                        FileStamp *written = nullptr);
