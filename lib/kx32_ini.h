#pragma once
// Settings file beside the executable, and the program's notices.
//
// Every settings routine is one complete open, read-or-write, close of the
// file whose path GetIniFileName gives at the moment of the call.
#include <QString>
#include <QStringList>
#include <exception>

#include "platform/Dialogs.h"

class QAction;
class QWidget;

// --- Paths --------------------------------------------------------------

// The executable's full path. Tests point it at a temporary folder so that
// the settings, side files and message folder live there.
QString ExePath();
void SetExePathOverride(const QString &path); // empty: the real executable

QString GetIniFileName();   // executable path with its extension replaced by ".INI"
QString GetAppDir();        // executable folder, letter case kept, one trailing "/"
QString GetExeBaseName();   // executable file name without folder and extension
QString ApplicationTitle(); // file name cut at its first ".", letters after the first in lower case

// --- Single values ----------------------------------------------------

// A settings file that is there but cannot be read whole (a folder, no
// access, an input error, a NUL byte) reads as empty and is never written:
// every write raises "Impossible d'écrire dans <path>" instead.
bool IniFileReadable(QString *reason = nullptr); // true also when there is no file
bool IniKeyExists(const QString &section, const QString &key);
void IniWriteStr(const QString &section, const QString &key, const QString &value);
QString IniReadStr(const QString &section, const QString &key, const QString &def);
void IniWriteInt(const QString &section, const QString &key, int value);
int IniReadInt(const QString &section, const QString &key, int def);
void IniWriteBool(const QString &section, const QString &key, bool value);
bool IniReadBool(const QString &section, const QString &key, bool def);

// --- Compound values ----------------------------------------------------

void SaveFormPos(QWidget *form);
void LoadFormPos(QWidget *form);
void SaveCheckItems(QWidget *form);
// The menu items whose state is remembered: those whose name holds "chk_".
QList<QAction *> CheckItemsOf(QWidget *form);
void LoadCheckItems(QWidget *form);
QStringList SplitStr(QString text, const QString &separator);

// Integer conversions with the program's rules: optional sign, decimal, or
// hexadecimal with "$" or "0x"/"0X".
bool TryStrToInt(const QString &text, int &value);
int StrToInt(const QString &text); // raises EConvertError

// --- Notices ------------------------------------------------------------

QString ErrorReportText(int number, const QString &errorText, const QString &procedure);
void ReportError(int number, const std::exception &error, const QString &procedure);
void MsgInfo(const QString &text);
void MsgWarning(const QString &text);
bool MsgShow(const QString &text, TMsgDlgType kind);

// The plain message box: no icon, the application title, "OK".
void ShowMessage(const QString &text);
// The default error box for errors no handler caught.
QString DefaultErrorText(const QString &message);
void ShowDefaultError(const QString &message);
