// Side files: encodings, line ends, round trips and failures, on real files.
#include "lib/TextFile.h"
#include "platform/Errors.h"
#include "TestSupport.h"

#include <QStringEncoder>

// Registers TextEncoding as a meta-type so it can be a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// A QStringEncoder made from just an encoding uses default flags and writes no byte order mark, so
// each row that wants a mark adds one of the constants below itself.
QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    return QStringEncoder(encoding).encode(text);
}

const QByteArray kBom8("\xEF\xBB\xBF");
const QByteArray kBomLE("\xFF\xFE", 2);
const QByteArray kBomBE("\xFE\xFF", 2);

} // namespace

// Data-driven checks of LoadTextLines and SaveTextLines, each test function writing and reading
// its files through its own TempAppDir.
class TextFileTest : public QObject {
    Q_OBJECT
private slots:
    void loadAndWriteBack_data();
    void loadAndWriteBack();
    void newListIsUtf8WithoutMark();
    void charactersOutsideWindows1252AreKept();
    void saveReplacesLongerContent();
    void loadFailure_data();
    void loadFailure();
    void saveFailure_data();
    void saveFailure();
};

// Each file is read, then written back in the encoding it was read in.
void TextFileTest::loadAndWriteBack_data()
{
    // Each row gives the bytes on disk, the lines a load must return, the encoding it must report,
    // and the exact bytes a save in that encoding must produce.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("written");

    const QStringList french{QStringLiteral("Chère madame,"), QStringLiteral("Été « ok »")};
    // CR LF after every line, the last one included, is the form a save writes, so rows built from
    // this text expect the same bytes back.
    const QByteArray frenchUtf8 = QStringLiteral("Chère madame,\r\nÉté « ok »\r\n").toUtf8();

    QTest::newRow("utf-8 without mark") << frenchUtf8 << french << TextEncoding::Utf8 << frenchUtf8;
    QTest::newRow("utf-8 with mark") << kBom8 + frenchUtf8 << french << TextEncoding::Utf8Bom
                                     << kBom8 + frenchUtf8;
    // The input has bare LF breaks and no final break, but the expected output has CR LF after
    // both lines: the encoding is kept while line ends are rewritten.
    QTest::newRow("utf-16 le") << kBomLE + utf16(QStringLiteral("Chère madame,\nÉté « ok »"), QStringConverter::Utf16LE)
                               << french << TextEncoding::Utf16LE
                               << kBomLE + utf16(QStringLiteral("Chère madame,\r\nÉté « ok »\r\n"), QStringConverter::Utf16LE);
    QTest::newRow("utf-16 be") << kBomBE + utf16(QStringLiteral("Chère madame,\r\nÉté « ok »\r\n"), QStringConverter::Utf16BE)
                               << french << TextEncoding::Utf16BE
                               << kBomBE + utf16(QStringLiteral("Chère madame,\r\nÉté « ok »\r\n"), QStringConverter::Utf16BE);
    QTest::newRow("windows-1252") << QByteArray("Ch\xE8re madame,\r\n\x80 \x9C\x85\r\n")
                                  << QStringList{QStringLiteral("Chère madame,"), QStringLiteral("€ œ…")}
                                  << TextEncoding::Windows1252 << QByteArray("Ch\xE8re madame,\r\n\x80 \x9C\x85\r\n");
    // Bytes the code page leaves unassigned load as the code points of the same value (0x81
    // becomes U+0081) and are written back as the same bytes; only the bare LF turns into CR LF.
    QTest::newRow("windows-1252 undefined bytes") << QByteArray("a\x81\x8D\x8F\x90\x9D\n")
                                                  << QStringList{QStringLiteral("a\u0081\u008D\u008F\u0090\u009D")}
                                                  << TextEncoding::Windows1252 << QByteArray("a\x81\x8D\x8F\x90\x9D\r\n");
    QTest::newRow("lf only") << QByteArray("9\n10\n11\n") << QStringList{"9", "10", "11"}
                             << TextEncoding::Utf8 << QByteArray("9\r\n10\r\n11\r\n");
    QTest::newRow("cr only") << QByteArray("9\r10\r11\r") << QStringList{"9", "10", "11"}
                             << TextEncoding::Utf8 << QByteArray("9\r\n10\r\n11\r\n");
    QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"}
                                    << TextEncoding::Utf8 << QByteArray("a\r\nb\r\n");
    // Trace: a, then CR LF ends it; CR LF ends an empty line; LF ends another; b, then CR ends it;
    // the CR LF after that ends a fifth, empty line. A CR followed by CR LF counts as two breaks,
    // while CR LF counts as one.
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb\r\r\n") << QStringList{"a", "", "", "b", ""}
                                      << TextEncoding::Utf8 << QByteArray("a\r\n\r\n\r\nb\r\n\r\n");
    // One break yields one empty line, while the empty file below yields none: a final break adds
    // no empty line of its own.
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""}
                                    << TextEncoding::Utf8 << QByteArray("\r\n");
    QTest::newRow("empty file") << QByteArray() << QStringList() << TextEncoding::Utf8 << QByteArray();
    // A file holding only the mark has no lines but still reports the marked encoding, and saving
    // writes the mark back with nothing after it.
    QTest::newRow("utf-8 mark alone") << kBom8 << QStringList() << TextEncoding::Utf8Bom << kBom8;
    QTest::newRow("utf-16 be mark alone") << kBomBE << QStringList() << TextEncoding::Utf16BE << kBomBE;
    // Only the first mark is read as the encoding sign; the second reaches the line as U+FEFF and
    // is written back unchanged.
    QTest::newRow("second mark is content") << kBom8 + kBom8 + "x\r\n" << QStringList{QStringLiteral("\uFEFFx")}
                                            << TextEncoding::Utf8Bom << kBom8 + kBom8 + "x\r\n";
}

void TextFileTest::loadAndWriteBack()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, written);

    TempAppDir app;
    app.write(QStringLiteral("Liste1.txt"), content);
    const TextLines loaded = LoadTextLines(app.file(QStringLiteral("Liste1.txt")));
    QCOMPARE(loaded.lines, lines);
    QCOMPARE(loaded.encoding, encoding);

    // SaveTextLines returns the encoding it actually wrote, which for every row here must be the
    // one passed in.
    QCOMPARE(SaveTextLines(app.file(QStringLiteral("Liste1.txt")), loaded.lines, loaded.encoding), encoding);
    QCOMPARE(app.read(QStringLiteral("Liste1.txt")), written);
}

void TextFileTest::newListIsUtf8WithoutMark()
{
    TempAppDir app;
    // No encoding is passed, so the default applies; the null QString becomes an empty line, which
    // gives two CR LF at the end.
    SaveTextLines(app.file(QStringLiteral("Liste2.txt")), {QStringLiteral("Chère madame,"), QString()});
    QCOMPARE(app.read(QStringLiteral("Liste2.txt")), QStringLiteral("Chère madame,\r\n\r\n").toUtf8());
}

// A phrase learned in a list read as Windows-1252 may hold characters that
// code page lacks; the file is then written in UTF-8, which reads back whole.
void TextFileTest::charactersOutsideWindows1252AreKept()
{
    TempAppDir app;
    const QString path = app.file(QStringLiteral("Liste3.txt"));
    const QStringList lines{QStringLiteral("Chère"), QStringLiteral("Łódź → 😀")};
    // Asked for Windows-1252, the save reports UTF-8 instead, because these lines cannot be
    // written in that code page.
    QCOMPARE(SaveTextLines(path, lines, TextEncoding::Windows1252), TextEncoding::Utf8);
    const TextLines back = LoadTextLines(path);
    QCOMPARE(back.lines, lines);
    QCOMPARE(back.encoding, TextEncoding::Utf8);
}

void TextFileTest::saveReplacesLongerContent()
{
    TempAppDir app;
    // 4096 bytes before a 3-byte save, so the comparison shows that no tail of the old content
    // survives.
    app.write(QStringLiteral("DERNIERS.TXT"), QByteArray(4096, 'x'));
    SaveTextLines(app.file(QStringLiteral("DERNIERS.TXT")), {QStringLiteral("a")});
    QCOMPARE(app.read(QStringLiteral("DERNIERS.TXT")), QByteArray("a\r\n"));
}

void TextFileTest::loadFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("absent.txt");
    QTest::newRow("folder") << QStringLiteral("dossier.txt");
}

void TextFileTest::loadFailure()
{
    QFETCH(QString, name);
    TempAppDir app;
    // The folder is made in every row, so the folder row opens a directory and the missing-file
    // row opens a name that does not exist.
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("dossier.txt"))));
    const QString path = app.file(name);
    try {
        LoadTextLines(path);
        QFAIL("no error raised");
    } catch (const EFileError &e) {
        // The message must start with this prefix naming the path, and the size check requires the
        // system's reason to follow it.
        const QString prefix = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". ").arg(path);
        QVERIFY2(e.Message().startsWith(prefix), qPrintable(e.Message()));
        QVERIFY2(e.Message().size() > prefix.size(), "the system's reason is missing");
    }
}

void TextFileTest::saveFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QStringLiteral("absent/Liste1.txt");
    QTest::newRow("parent is a file") << QStringLiteral("fichier/Liste1.txt");
    QTest::newRow("target is a folder") << QStringLiteral("dossier.txt");
}

void TextFileTest::saveFailure()
{
    QFETCH(QString, name);
    TempAppDir app;
    // A plain file named fichier makes the parent-is-a-file path impossible, and the folder
    // dossier.txt blocks the last row.
    app.write(QStringLiteral("fichier"), "x");
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("dossier.txt"))));
    const QString path = app.file(name);
    try {
        SaveTextLines(path, {QStringLiteral("a")});
        QFAIL("no error raised");
    } catch (const EFileError &e) {
        const QString prefix = QStringLiteral("Impossible de créer le fichier \"%1\". ").arg(path);
        QVERIFY2(e.Message().startsWith(prefix), qPrintable(e.Message()));
        QVERIFY2(e.Message().size() > prefix.size(), "the system's reason is missing");
    }
    // A failed save must leave the plain file untouched, whichever row ran.
    QCOMPARE(app.read(QStringLiteral("fichier")), QByteArray("x"));
}

QTEST_MAIN(TextFileTest)
#include "tst_textfile.moc"
