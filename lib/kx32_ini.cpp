#include "lib/kx32_ini.h"

#include "lib/TextFile.h"
#include "platform/Errors.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

// Values are UTF-8 bytes as they stand; no wide-character layer is needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // Debian ships the template bodies behind this switch
#include <SimpleIni.h>

#include <climits>

namespace {

QString g_exePathOverride;

constexpr int kMaxValueLength = 2047;

// Loads the settings file into a fresh INI object. A missing file gives an
// empty one, and so does a file that cannot be read whole: a read must never
// deliver part of the values. A NUL byte would end the text early, so a file
// holding one counts as unreadable.
FileReadResult loadIni(CSimpleIniA &ini, const QString &path, QString *reason = nullptr)
{
    ini.SetUnicode(true);
    // Of two equal keys in a section the first is the one read, as the
    // profile-string services of other systems do; lines are "key=value".
    ini.SetMultiKey(true);
    ini.SetSpaces(false);
    QByteArray data;
    FileReadResult result = ReadWholeFile(path, kMaxTextFileBytes, data, reason);
    if (result == FileReadResult::Read && data.contains('\0')) {
        if (reason)
            *reason = QStringLiteral("il contient un octet nul");
        result = FileReadResult::Failed;
    }
    if (result == FileReadResult::Read)
        ini.LoadData(data.constData(), size_t(data.size()));
    return result;
}

// Writes one value: read the file, change the entry, replace the file whole.
// A file that is there but cannot be read is never replaced: the values it
// holds would be lost.
void writeValue(const QString &section, const QString &key, const QString &value)
{
    const QString path = GetIniFileName();
    CSimpleIniA ini;
    bool ok = loadIni(ini, path) != FileReadResult::Failed;
    if (ok) {
        const QByteArray s = section.toUtf8(), k = key.toUtf8(), v = value.toUtf8();
        ini.SetValue(s.constData(), k.constData(), v.constData(), nullptr, true);
        std::string out;
        ok = ini.Save(out) >= 0
            && ReplaceFileContent(path, QByteArray(out.data(), qsizetype(out.size())));
    }
    if (!ok)
        throw EIniWriteError(QStringLiteral("Impossible d'écrire dans %1").arg(QDir::toNativeSeparators(path)));
}

bool readValue(const QString &section, const QString &key, QString &value)
{
    CSimpleIniA ini;
    loadIni(ini, GetIniFileName());
    const QByteArray s = section.toUtf8(), k = key.toUtf8();
    const char *found = ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!found)
        return false;
    value = QString::fromUtf8(found).left(kMaxValueLength);
    return true;
}

QString geometryValue(const QWidget *form)
{
    return QStringLiteral("%1:%2:%3:%4").arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height());
}


} // namespace

// --- Paths ------------------------------------------------------------------

QString ExePath()
{
    if (!g_exePathOverride.isEmpty())
        return g_exePathOverride;
    return QCoreApplication::applicationFilePath();
}

void SetExePathOverride(const QString &path)
{
    g_exePathOverride = path;
}

QString GetIniFileName()
{
    const QString path = ExePath();
    if (path.isEmpty())
        return QString();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + QStringLiteral(".INI");
    return path + QStringLiteral(".INI");
}

QString GetAppDir()
{
    // The folder is kept as it is: on a case-sensitive file system a
    // lower-cased path would name another folder.
    const QString path = ExePath();
    QString dir = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (dir.isEmpty())
        dir = QStringLiteral("./");
    return dir;
}

QString GetExeBaseName()
{
    const QString name = ExePath().section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QString ApplicationTitle()
{
    QString name = ExePath().section(QLatin1Char('/'), -1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

// --- Single values ----------------------------------------------------------

void IniWriteStr(const QString &section, const QString &key, const QString &value)
{
    writeValue(section, key, value);
}

bool IniFileReadable(QString *reason)
{
    CSimpleIniA ini;
    return loadIni(ini, GetIniFileName(), reason) != FileReadResult::Failed;
}

bool IniKeyExists(const QString &section, const QString &key)
{
    QString value;
    return readValue(section, key, value);
}

QString IniReadStr(const QString &section, const QString &key, const QString &def)
{
    QString value;
    return readValue(section, key, value) ? value : def;
}

void IniWriteInt(const QString &section, const QString &key, int value)
{
    writeValue(section, key, QString::number(value));
}

int IniReadInt(const QString &section, const QString &key, int def)
{
    QString text;
    if (!readValue(section, key, text))
        return def;
    int value = 0;
    return TryStrToInt(text, value) ? value : def;
}

void IniWriteBool(const QString &section, const QString &key, bool value)
{
    writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniReadBool(const QString &section, const QString &key, bool def)
{
    return IniReadInt(section, key, def ? 1 : 0) != 0;
}

bool TryStrToInt(const QString &input, int &value)
{
    QString text = input.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return false;
    qint64 acc = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                ? c.toLower().unicode() - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        acc = acc * base + digit;
        if (acc > qint64(UINT_MAX))
            return false;
    }
    if (base == 16 && acc <= qint64(UINT_MAX))
        acc = qint64(qint32(quint32(acc))); // "$FFFFFFFF" is -1, as a 32-bit pattern
    if (negative)
        acc = -acc;
    if (acc < INT_MIN || acc > INT_MAX)
        return false;
    value = int(acc);
    return true;
}

int StrToInt(const QString &text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("''%1'' n'est pas une valeur entière valide").arg(text));
    return value;
}

// --- Compound values --------------------------------------------------------

void SaveFormPos(QWidget *form)
{
    IniWriteStr(GetExeBaseName(), form->objectName(), geometryValue(form));
}

void LoadFormPos(QWidget *form)
{
    const QString stored = IniReadStr(GetExeBaseName(), form->objectName(), geometryValue(form));
    const QStringList fields = SplitStr(stored, QStringLiteral(":"));
    if (fields.size() < 4)
        return; // a geometry needs all four fields
    // A window of no width or height would never be seen, and would be saved
    // that way again at close: such a value is ignored like a short one.
    int storedWidth = 0, storedHeight = 0;
    if (TryStrToInt(fields[2], storedWidth) && TryStrToInt(fields[3], storedHeight)
        && (storedWidth <= 0 || storedHeight <= 0))
        return;
    QRect work(0, 0, 1 << 20, 1 << 20);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        work = screen->availableGeometry();

    int left = StrToInt(fields[0]);
    if (left > work.width())
        left = work.width() - form->width();
    form->move(left, form->y());

    // The whole title bar stays on the work area, so that the window can
    // always be taken and moved.
    int top = StrToInt(fields[1]);
    const int lowestTop = work.height() - form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form);
    if (top > lowestTop)
        top = lowestTop;
    if (top < 0)
        top = 0;
    form->move(form->x(), top);

    int width = StrToInt(fields[2]);
    if (work.width() < width)
        width = work.width();
    form->resize(width, form->height());

    int height = StrToInt(fields[3]);
    if (work.height() < height)
        height = work.height();
    form->resize(form->width(), height);
}

QList<QAction *> CheckItemsOf(QWidget *form)
{
    QList<QAction *> items;
    const QList<QAction *> all = form->findChildren<QAction *>();
    for (QAction *a : all)
        if (a->objectName().toLower().contains(QLatin1String("chk_")))
            items << a;
    return items;
}

void SaveCheckItems(QWidget *form)
{
    for (QAction *item : CheckItemsOf(form))
        IniWriteBool(QStringLiteral("CASES_A_COCHER"), item->objectName(), item->isChecked());
}

void LoadCheckItems(QWidget *form)
{
    // Setting the mark does not trigger the item: its handler does not run.
    for (QAction *item : CheckItemsOf(form))
        item->setChecked(IniReadBool(QStringLiteral("CASES_A_COCHER"), item->objectName(), item->isChecked()));
}

QStringList SplitStr(QString text, const QString &separator)
{
    QStringList items;
    if (!separator.isEmpty()) {
        int at;
        while ((at = text.indexOf(separator)) >= 0) {
            items << text.left(at);
            text.remove(0, at + separator.size());
        }
    }
    if (!text.isEmpty())
        items << text;
    return items;
}

// --- Notices ----------------------------------------------------------------

QString ErrorReportText(int number, const QString &errorText, const QString &procedure)
{
    const QString proc = procedure.isEmpty() ? QString() : QStringLiteral("PROCEDURE: ") + procedure;
    return QStringLiteral("*** Détection d'une erreur non bloquante ***\n\r\n\rLIGNE:") + QString::number(number)
        + QStringLiteral("\n\r") + proc + QStringLiteral("\n\r\n\r") + errorText;
}

void ReportError(int number, const std::exception &error, const QString &procedure)
{
    MsgWarning(ErrorReportText(number, ExceptionMessage(error), procedure));
}

void MsgInfo(const QString &text)
{
    MsgShow(text, TMsgDlgType::mtInformation);
}

void MsgWarning(const QString &text)
{
    MsgShow(text, TMsgDlgType::mtWarning);
}

bool MsgShow(const QString &text, TMsgDlgType kind)
{
    Dialogs().message(kind, kind == TMsgDlgType::mtCustom ? ApplicationTitle() : DialogCaption(kind), text);
    return true;
}

void ShowMessage(const QString &text)
{
    Dialogs().message(TMsgDlgType::mtCustom, ApplicationTitle(), text);
}

QString DefaultErrorText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > '.')
        return message + QLatin1Char('.');
    return message;
}

void ShowDefaultError(const QString &message)
{
    Dialogs().message(TMsgDlgType::mtError, ApplicationTitle(), DefaultErrorText(message));
}
