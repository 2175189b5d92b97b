#pragma once
// The one way the program reads its own small files (settings, lists): never
// blocks, never reads without bound.
#include <QByteArray>
#include <QString>

enum class FileReadResult {
    Read,    // the whole file is in `data`
    Missing, // nothing at all has that name
    Failed,  // something has that name but could not be read whole
};

// Reads a regular file of at most `maxBytes` whole. A folder, a pipe, a
// device, a link that leads nowhere or round in circles, a larger file and an
// input error all fail, with the reason in `reason` (in French where the
// program words it, the system's own text otherwise). Opening never waits for
// a writer, as a named pipe would make it.
FileReadResult ReadWholeFile(const QString &path, qint64 maxBytes, QByteArray &data, QString *reason = nullptr);

// True when nothing, not even a link that leads nowhere, has that name.
bool NothingAt(const QString &path);
