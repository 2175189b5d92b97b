#pragma once
// Side files: lists of text lines kept beside the executable, read and
// written whole. The encoding a file was read in is written back, so files
// brought over from other systems keep their form.
#include <QString>
#include <QStringList>

#include "platform/FileRead.h"

enum class TextEncoding {
    Utf8,        // no byte-order mark
    Utf8Bom,
    Utf16LE,     // with its byte-order mark
    Utf16BE,     // with its byte-order mark
    Windows1252, // 8-bit files without a mark that are not valid UTF-8
};

struct TextLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The largest side file the program reads.
constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

// Reads a whole file. A byte-order mark decides the encoding; without one,
// valid UTF-8 is UTF-8 and anything else Windows-1252. Lines end at CR LF, a
// lone CR or a lone LF; a final break adds no empty line. Only a regular file
// of at most kMaxTextFileBytes is read (see ReadWholeFile).
// Raises EFileError "Impossible d'ouvrir le fichier \"<path>\". <reason>".
TextLines LoadTextLines(const QString &path);
// The same without raising: Missing when nothing has the name, Failed with
// the reason when the file is there but cannot be read.
FileReadResult ReadTextLines(const QString &path, TextLines &text, QString *reason = nullptr);

// Splits a text into lines as LoadTextLines does.
QStringList SplitTextLines(const QString &text);

// Writes every line followed by CR LF, replacing the file in one step (the
// old content stays whole if writing fails). A list of no lines gives an
// empty file, or the byte-order mark alone. Lines that Windows-1252 cannot
// represent are written in UTF-8 instead, so that no character is lost; the
// encoding actually written is returned.
// Raises EFileError "Impossible de créer le fichier \"<path>\". <reason>".
TextEncoding SaveTextLines(const QString &path, const QStringList &lines,
                           TextEncoding encoding = TextEncoding::Utf8);

// Conversions used by the two routines above.
QString DecodeText(const QByteArray &bytes, TextEncoding *encoding);
QByteArray EncodeText(const QString &text, TextEncoding encoding);
bool FitsWindows1252(const QString &text);
