#pragma once
// File names as the system stores them (bytes) and as the program carries
// and shows them (text). Names are UTF-8 on this system; a name that is not
// valid UTF-8 (one carried over from Windows, in its 8-bit code page) keeps
// its bytes: each byte from 0x80 up is carried in the text as the code
// point U+DC00 + byte, a lone surrogate that no real text holds. So the text
// of a path names exactly one file, and "été.rtf" in Windows bytes is never
// taken for its UTF-8 twin. Such a text goes to the system only through
// NativeFileName, and to the user only through DisplayFileName.
#include <QByteArray>
#include <QString>

// The text of a name as stored on disk: UTF-8 when valid, else its bytes
// carried as above.
QString DecodeFileName(const char *name, qsizetype length);

// The bytes of the file a path designates. A path carrying bytes gives
// those bytes. A plain text path gives its UTF-8 form when such a file
// exists, else the Windows form of its last part when that one exists (a
// name typed or remembered as text for a file from Windows), else the UTF-8
// form.
QByteArray NativeFileName(const QString &path);

// The same path, carrying the bytes of the file it found when it is a plain
// text path that found a Windows name: it keeps naming that file should a
// UTF-8 twin appear.
QString ExactFileName(const QString &path);

// The path as the user reads it: carried bytes shown as the Windows code
// page (Windows-1252) reads them.
QString DisplayFileName(const QString &path);

// True when the path carries bytes of a name that is not UTF-8.
bool CarriesBytes(const QString &path);

// True when the path designates a regular file (through links).
bool IsFile(const QString &path);

// True when something exists at the path (through links).
bool PathExists(const QString &path);

// True when both paths lead to one and the same file.
bool SameFile(const QString &a, const QString &b);
