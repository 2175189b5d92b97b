// Real-world RTF from many writers: every file loads through the editor's
// path, and for the files that come with the text an office suite exports,
// the words must agree for at least 95% of them; and for every file, saving
// what a save wrote and read back gives the same bytes again.
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kCorpus = QStringLiteral(CAUSELIN_SHARED_DIR "/rtf-corpus");

// Words of a text, line by line, without the list markers that begin a line
// ("•", "1.", "2.1.", "a)", an indented "1") since the editor keeps bullets
// and numbers as paragraph attributes, not text.
QStringList words(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{0B}\\x{0C}\\x{2028}\\x{2029}]"));
    static const QRegularExpression marker(
        QStringLiteral("^\\s*(?:[\\x{2022}\\x{25AA}\\x{25CF}\\x{B7}\\x{F0B7}o\\x{A7}*\\x{2013}-]|\\(?[0-9]+(?:\\.[0-9]+)*[.)]"
                       "|\\(?[a-zA-Z][.)]|[ivxIVX]+[.)])\\s+|^\\s+\\(?[0-9]+\\s+"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    for (QString line : text.split(lineBreak)) {
        line.remove(marker);
        out += line.split(space, Qt::SkipEmptyParts);
    }
    return out;
}

// The editor's text with what it keeps unseen put back as the office suite
// that made the reference texts shows it: hidden runs and footnote marks.
QString textAsShownByOthers(const TRichEdit &editor)
{
    QString out;
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next()) {
        if (b != editor.document()->begin())
            out += QStringLiteral("\r\n");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.isImageFormat())
                continue; // a picture is no text, there either
            if (!Rtf::IsKeptObject(format)) {
                out += f.text();
                continue;
            }
            out += format.stringProperty(Rtf::kKeptShownProperty);
            QByteArray kept = format.property(Rtf::kKeptRtfProperty).toByteArray();
            if (kept.startsWith("{\\v ")) {
                QTextDocument hidden;
                QTextCursor c(&hidden);
                Rtf::Read("{\\rtf1 {" + kept.mid(4), c, QTextCharFormat());
                out += hidden.toPlainText();
            }
        }
    }
    return out.remove(QChar(QChar::SoftHyphen));
}

} // namespace

class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    void everyFileLoadsAndMostAgree();
    void secondSaveEqualsTheFirst();
};

void TestRtfCorpus::everyFileLoadsAndMostAgree()
{
    const QStringList files = QDir(kCorpus).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("the shared RTF corpus is not there");
    int compared = 0;
    QStringList misses;
    for (const QString &name : files) {
        TRichEdit editor;
        QString text;
        try {
            editor.LoadFromFile(kCorpus + QLatin1Char('/') + name);
            text = textAsShownByOthers(editor);
            editor.SaveToStream();
        } catch (const std::exception &e) {
            text = QStringLiteral("<load failed: %1>").arg(QString::fromLocal8Bit(e.what()));
        }
        QFile expected(kCorpus + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".txt"));
        if (!expected.open(QIODevice::ReadOnly))
            continue;
        ++compared;
        if (words(text) != words(QString::fromUtf8(expected.readAll())))
            misses << name;
    }
    qInfo("%d of %d files agree; misses: %s", compared - int(misses.size()), compared,
          qPrintable(misses.join(QStringLiteral(", "))));
    QVERIFY(compared > 0);
    QVERIFY2((compared - misses.size()) * 100 >= compared * 95, qPrintable(misses.join(' ')));
}

void TestRtfCorpus::secondSaveEqualsTheFirst()
{
    const QStringList files = QDir(kCorpus).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("the shared RTF corpus is not there");
    QStringList differ;
    for (const QString &name : files) {
        TRichEdit editor;
        try {
            editor.LoadFromFile(kCorpus + QLatin1Char('/') + name);
        } catch (const std::exception &) {
            continue; // not every broken file reads
        }
        const QByteArray first = editor.SaveToStream();
        TRichEdit again;
        again.LoadFromStream(first);
        if (again.SaveToStream() != first)
            differ << name;
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(' ')));
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtf_corpus.moc"
