#pragma once
#include <QString>
#include <QStringList>
enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };
struct TextLines { QStringList lines; TextEncoding encoding = TextEncoding::Utf8; };
TextLines LoadTextLines(const QString &path);
void SaveTextLines(const QString &path, const QStringList &lines, TextEncoding encoding);
