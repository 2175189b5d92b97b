#pragma once
// Desktop services for message files: the desktop's trash, its file manager,
// and the write protection of a file.
#include <QString>

// Moves a file or folder to the desktop's trash (the freedesktop trash), from
// where the user can restore it. No question is asked. False on failure.
bool MoveToTrash(const QString &path);

// Opens a folder in the desktop's file manager. False when no desktop took
// the request (as on a machine without one), which callers may ignore.
bool OpenFolderInFileManager(const QString &dir);

// A file is locked when no write permission bit is set at all. The bits
// decide, not a trial write: the super-user may write to any file.
bool IsReadOnly(const QString &path);

// Locks a file by removing every write permission bit, or unlocks it by
// giving it the permissions of a new file (0644 less the process's umask,
// the owner always keeping read and write). False on failure.
bool SetReadOnly(const QString &path, bool locked);
