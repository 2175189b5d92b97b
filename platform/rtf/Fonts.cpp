/*
 * Decides whether a font name read from RTF must be handed to Qt to resolve, or can be given at
 * once the family that fontconfig shows for any unknown name. The set of known names is built
 * once, on first use. It holds every family and string named in the fontconfig files (includes
 * followed) plus Qt's installed families, all folded. ShowsInItsOwnFamily tests a name against
 * that set. FontNameOf recovers the read name from kFontNameProperty when a format shows in the
 * unknown-name family.
 */
#include "platform/rtf/Fonts.h"
#include "platform/rtf/Codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QTextCharFormat>
#include <QXmlStreamReader>

namespace Rtf {

namespace {

// fontconfig compares family names without regard to case and, in most of
// its rules, to blanks.
QString folded(const QString &name)
{
    // Both sides of every comparison go through this function, so "Times New Roman" and
    // "timesnewroman" match.
    QString out = name.toCaseFolded();
    out.remove(QLatin1Char(' '));
    return out;
}

// Every name that the font configuration mentions as a family or a string:
// the families its rules test and substitute, and more. `ok` tells whether
// the configuration was found at all.
QSet<QString> configuredNames(bool *ok)
{
    QSet<QString> names;
    // Finds the files the way fontconfig does: the directory is FONTCONFIG_PATH, else /etc/fonts,
    // and the main file is FONTCONFIG_FILE, else fonts.conf in that directory.
    const QString dir = qEnvironmentVariableIsEmpty("FONTCONFIG_PATH") ? QStringLiteral("/etc/fonts")
                                                                       : qEnvironmentVariable("FONTCONFIG_PATH");
    const QString main = qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") ? dir + QStringLiteral("/fonts.conf")
                                                                        : qEnvironmentVariable("FONTCONFIG_FILE");
    // Uses a work list instead of recursion. Each include adds a path, and a directory expands
    // into its readable *.conf files in name order.
    QStringList pending{main};
    QSet<QString> seen;
    *ok = false;
    while (!pending.isEmpty()) {
        const QFileInfo info(pending.takeFirst());
        const QString path = info.absoluteFilePath();
        // A file reached twice, as in an include cycle, is read only once, so the loop always
        // ends.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        if (info.isDir()) {
            for (const QFileInfo &f : QDir(path).entryInfoList({QStringLiteral("*.conf")}, QDir::Files | QDir::Readable,
                                                              QDir::Name))
                pending << f.absoluteFilePath();
            continue;
        }
        // Files that cannot be opened are skipped. Only opening the main file sets `ok`; included
        // files alone do not.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        *ok = *ok || path == QFileInfo(main).absoluteFilePath();
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto element = xml.name();
            // The whole text of a <family> or <string> element, child elements included, counts as
            // a name, whether a rule tests it or substitutes it.
            if (element == QLatin1String("family") || element == QLatin1String("string")) {
                names.insert(folded(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed()));
            } else if (element == QLatin1String("include") || element == QLatin1String("dir")) {
                // The prefix attribute is read first, because readElementText moves the reader
                // past the element.
                const bool xdg = xml.attributes().value(QLatin1String("prefix")) == QLatin1String("xdg");
                QString target = xml.readElementText().trimmed();
                // A <dir> names font files, not configuration. Its text is read only to consume
                // the element, then dropped.
                if (element == QLatin1String("dir"))
                    continue;
                // An xdg include is relative to XDG_CONFIG_HOME, or ~/.config when that is unset.
                // A path starting with ~/ is relative to the home directory. Any other relative
                // path is relative to the directory of the file that includes it.
                if (xdg) {
                    const QString config = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")
                        ? QDir::homePath() + QStringLiteral("/.config")
                        : qEnvironmentVariable("XDG_CONFIG_HOME");
                    target = config + QLatin1Char('/') + target;
                } else if (target.startsWith(QLatin1String("~/"))) {
                    target = QDir::homePath() + target.mid(1);
                } else if (QFileInfo(target).isRelative()) {
                    target = info.absolutePath() + QLatin1Char('/') + target;
                }
                pending << target;
            }
        }
    }
    return names;
}

struct Known {
    QSet<QString> names; // installed families and configured names, folded
    bool ok = false;     // false: nothing can be told, every name is given as it is
};

const Known &known()
{
    // Built once, on the first call, and kept for the rest of the run. Fonts or configuration
    // added later are not seen.
    static const Known k = [] {
        Known k;
        k.names = configuredNames(&k.ok);
        for (const QString &family : QFontDatabase::families())
            k.names.insert(folded(family));
        return k;
    }();
    return k;
}

} // namespace

bool ShowsInItsOwnFamily(const QString &name)
{
    // The folded set cannot settle names with characters at or above 0x80, or with a "[", so those
    // names always keep their own family.
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('['))
            return true;
    }
    const Known &k = known();
    // When the main configuration could not be read, every name keeps its own family, and so does
    // a blank name. Otherwise a name keeps its own family only if it is in the set or Qt has
    // substitutes for it.
    return !k.ok || name.trimmed().isEmpty() || k.names.contains(folded(name)) || !QFont::substitutes(name).isEmpty();
}

// Asks Qt once which family it really uses for a name nobody has, and keeps the answer for later
// calls.
QString UnknownNameFamily()
{
    // A name that no system has nor mentions.
    static const QString family = QFontInfo(QFont(QStringLiteral("Causelin unknown face 7f3a"))).family();
    return family;
}

QString FontNameOf(const QTextCharFormat &format)
{
    const QString family = format.fontFamilies().toStringList().value(0);
    const QString read = format.stringProperty(kFontNameProperty);
    // The read name comes back only when the format shows in the unknown-name family and carries a
    // different read name. For example, "Foo Sans" read and shown in that family gives "Foo Sans".
    // A format whose family has since been set to another family gives that family.
    return !read.isEmpty() && read != family && family == UnknownNameFamily() ? read : family;
}

} // namespace Rtf
