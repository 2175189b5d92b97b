#pragma once
// File names as the system stores them (bytes) and as the program shows
// them (text). Names are UTF-8 on this system; a name that is not valid
// UTF-8 (a Latin-1 name carried over from another system) is shown decoded
// as Latin-1, and found again on disk from that text.
#include <QByteArray>
#include <QString>

// The text of a name as stored on disk: UTF-8 when valid, else Latin-1.
QString DecodeFileName(const char *name, qsizetype length);

// The bytes of the file a path designates: its UTF-8 form when such a file
// exists, else the Latin-1 form of its last part when that one exists, else
// the UTF-8 form.
QByteArray NativeFileName(const QString &path);

// True when the path designates a regular file (through links).
bool IsFile(const QString &path);
