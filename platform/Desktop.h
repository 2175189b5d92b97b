#pragma once
#include <QString>
bool MoveToTrash(const QString &path);
bool OpenFolderInFileManager(const QString &dir);
bool IsReadOnly(const QString &path);
bool SetReadOnly(const QString &path, bool locked);
