#pragma once
// The one way the program replaces a file on disk.
#include <QByteArray>
#include <QString>

// Replaces the content of `path` with `data` in one step: the bytes go to a
// temporary file beside it, which takes the file's place only once every byte
// is on disk, so a failed write (full disk, quota, removed medium) leaves the
// old file whole. When the folder refuses a temporary file but the file itself
// may be written, the file is written in place. The file keeps its
// permissions. Returns false with the system's reason in `reason` on failure.
bool ReplaceFileContent(const QString &path, const QByteArray &data, QString *reason = nullptr);
