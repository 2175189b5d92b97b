// The editor control: plain text and positions, selection editing, search,
// styles, default font, file and stream loading with their fallbacks and
// errors, and the export tool that loads through the same path.
#include "lib/HtmlExport.h"
#include "lib/MailClipboard.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"
#include "ui/MessageEditors.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QProcess>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

namespace {

// Vertical tab, used here as a soft line break inside a paragraph: Text keeps it as is rather than
// turning it into CR LF, and FirstLine stops at it.
const QString kVT(QChar(0x0B));
// Non-breaking space, which must pass unchanged through Text, SelText and FindText, and which
// FindText never matches with a plain space.
const QString kNbsp(QChar(0x00A0));

// Path of a sample under the rtf folder of the test data directory; CAUSELIN_TEST_DATA is a string
// literal joined at compile time with "/rtf/".
QString dataFile(const char *name)
{
    return QStringLiteral(CAUSELIN_TEST_DATA "/rtf/") + QLatin1String(name);
}

} // namespace

// Qt Test runs each private slot as one test; a slot with a _data twin runs once per row the twin
// adds, and QFETCH reads that row's columns by name.
class TestRichEdit : public QObject {
    Q_OBJECT
private slots:
    void textJoinsParagraphsWithCrLf_data();
    void textJoinsParagraphsWithCrLf();
    void emptyingTheDocument();
    void firstLineIsTheFirstWrappedLine();
    void selectionPositionsCountOneCharPerBreak();
    void selTextInsertsParagraphsAndTakesCaretFormat();
    void findText_data();
    void findText();
    void selectionStyles();
    void alignmentAndBullets();
    void designFontReachesTheText();
    void loadPlainText_data();
    void loadPlainText();
    void loadErrorsLeaveTheDocument();
    void loadLiftsMaxLength();
    void loadLaysOutWhatIsShown();
    void saveToFileAndBack();
    void saveToFileErrors();
    void streamInReplacesTheSelection();
    void streamInRejectsWhatIsNotRtf();
    void exportTool_data();
    void exportTool();
    void linksOpenWebAndMailOnly_data();
    void linksOpenWebAndMailOnly();
    void ctrlClickFollowsALink();
    void copyAndPasteKeepWhatIsUnseen();
    void pastedPictureIsKeptAsPng();
    void pastedPartOfAParagraph_data();
    void pastedPartOfAParagraph();
};

// Records the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every URL handed to open, in order; tests compare its size with how many links should have
    // reached the desktop.
    QList<QUrl> opened;
public slots:
    // Registered through QDesktopServices::setUrlHandler under the slot name "open", so openUrl
    // for a registered scheme calls this slot instead of launching anything.
    void open(const QUrl &url) { opened << url; }
};

// Rows pair what SetText receives with what Text must give back: each paragraph break, whether CR
// LF, bare LF or bare CR, comes out as CR LF, so "a\nb\rc" yields "a\r\nb\r\nc"; a trailing break
// survives, and a vertical tab stays inside its paragraph.
void TestRichEdit::textJoinsParagraphsWithCrLf_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << "RTF" << "RTF";
    QTest::newRow("CR LF") << "a\r\nb" << "a\r\nb";
    QTest::newRow("bare LF and CR") << "a\nb\rc" << "a\r\nb\r\nc";
    QTest::newRow("trailing break") << "a\r\n" << "a\r\n";
    QTest::newRow("soft break") << QString("a" + kVT + "b") << QString("a" + kVT + "b");
    QTest::newRow("non-breaking space kept") << QString("Note" + kNbsp + ":") << QString("Note" + kNbsp + ":");
    QTest::newRow("empty") << "" << "";
}

void TestRichEdit::textJoinsParagraphsWithCrLf()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    TRichEdit e;
    e.SetText(input);
    QCOMPARE(e.Text(), text);
}

// Clear after formatting still leaves one empty block, the least a QTextDocument holds, and Text
// is then empty; SetText("") empties a two-paragraph text the same way.
void TestRichEdit::emptyingTheDocument()
{
    TRichEdit e;
    e.SetText("a\r\nb");
    e.SetSelStart(1);
    e.SetSelBold(true);
    e.Clear();
    QCOMPARE(e.Text(), QString());
    QCOMPARE(e.document()->blockCount(), 1);
    e.SetText("x\r\ny");
    e.SetText("");
    QCOMPARE(e.Text(), QString());
}

// In a shown editor 200 pixels wide the long first paragraph wraps, so FirstLine must be a prefix
// of Text that ends before the first CR, not the whole paragraph.
void TestRichEdit::firstLineIsTheFirstWrappedLine()
{
    TRichEdit e;
    e.resize(200, 100);
    e.show();
    e.SetText("un deux trois quatre cinq six sept huit neuf dix onze douze treize quatorze\r\nsecond");
    const QString first = e.FirstLine();
    QVERIFY(!first.isEmpty());
    QVERIFY2(first.length() < e.Text().indexOf('\r'), qPrintable(first));
    QVERIFY(e.Text().startsWith(first));

    e.SetText("avant" + kVT + "apr\u00e8s");
    QCOMPARE(e.FirstLine(), QStringLiteral("avant"));
}

// Positions count one per paragraph break although Text writes two characters: "ab\r\ncd\r\nef"
// has 8 positions (2+1+2+1+2), 'c' is at 3, and length 4 covers c, d, the break and e, which
// SelText writes back as "cd\r\ne". SetSelStart past the end clamps to 8 with an empty selection.
void TestRichEdit::selectionPositionsCountOneCharPerBreak()
{
    TRichEdit e;
    e.SetText("ab\r\ncd\r\nef");
    e.SetSelStart(3); // 'c': "ab" + one break
    e.SetSelLength(4);
    QCOMPARE(e.SelStart(), 3);
    QCOMPARE(e.SelLength(), 4);
    QCOMPARE(e.SelText(), QStringLiteral("cd\r\ne"));
    e.SetSelStart(1000);
    QCOMPARE(e.SelStart(), 8);
    QCOMPARE(e.SelLength(), 0);

    e.SetText("a" + kNbsp + "b" + kVT + "c");
    e.SelectAllText();
    QCOMPARE(e.SelText(), QString("a" + kNbsp + "b" + kVT + "c"));
}

// "fin" spans positions 6 to 9 and is made bold; the caret at 7 sits inside it. The inserted
// "X\r\nY<VT>Z" counts 5 positions, since CR LF is one break, so the caret ends at 12 and one
// block is added. Caret 8 then reads the X at 7, which took the caret's bold.
void TestRichEdit::selTextInsertsParagraphsAndTakesCaretFormat()
{
    TRichEdit e;
    e.SetText("debut fin");
    e.SetSelStart(6);
    e.SetSelLength(3);
    e.SetSelBold(true);
    e.SetSelStart(7); // inside the bold word
    e.SetSelText("X\r\nY" + kVT + "Z");
    QCOMPARE(e.Text(), QString("debut fX\r\nY" + kVT + "Zin"));
    QCOMPARE(e.SelStart(), 7 + 5);
    QCOMPARE(e.document()->blockCount(), 2);
    e.SetSelStart(8);
    QVERIFY(e.SelBold()); // the inserted X took the bold of the caret
}

// Positions are document positions with one per break: "Bonjour Madame," is 15 characters, so the
// second paragraph and "[?]" start at 16, "depuis" at 27 and "mère" at 37. Matching ignores case,
// accented capitals included; an empty needle gives -1 like a miss.
void TestRichEdit::findText_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("position");
    QTest::newRow("at the start") << "Bonjour" << 0;
    QTest::newRow("case-insensitive") << "MADAME" << 8;
    QTest::newRow("second paragraph counts one break") << "[?]" << 16;
    QTest::newRow("non-breaking space") << QStringLiteral("depuis\u00A0?") << 27;
    QTest::newRow("plain space does not match a non-breaking one") << "depuis ?" << -1;
    QTest::newRow("accented capital") << QStringLiteral("MÈRE") << 37;
    QTest::newRow("absent") << "absent" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRichEdit::findText()
{
    QFETCH(QString, needle);
    QFETCH(int, position);
    TRichEdit e;
    e.SetText(QStringLiteral("Bonjour Madame,\r\n[?] merci [depuis\u00A0?] mère"));
    QCOMPARE(e.FindText(needle), position);
}

// The four styles are set on "deux" (positions 3 to 7) and ClearSelStyles removes all of them at
// once; the caret at 1 then reads 'u', which was never styled.
void TestRichEdit::selectionStyles()
{
    TRichEdit e;
    e.SetText("un deux trois");
    e.SetSelStart(3);
    e.SetSelLength(4);
    e.SetSelBold(true);
    e.SetSelItalic(true);
    e.SetSelUnderline(true);
    e.SetSelStrikeOut(true);
    QVERIFY(e.SelBold() && e.SelItalic() && e.SelUnderline() && e.SelStrikeOut());
    e.ClearSelStyles();
    QVERIFY(!e.SelBold() && !e.SelItalic() && !e.SelUnderline() && !e.SelStrikeOut());
    e.SetSelStart(1);
    QVERIFY(!e.SelBold());
}

// Positions: a 0, break 1, b 2, break 3, c 4. The selection 2 to 4 reaches block 2 by touching its
// start, so alignment and bullets change blocks 1 and 2 but not block 0. Removing bullets clears
// block 2's list, and the caret at 0 reads block 0's untouched left alignment.
void TestRichEdit::alignmentAndBullets()
{
    TRichEdit e;
    e.SetText("a\r\nb\r\nc");
    e.SetSelStart(2);
    e.SetSelLength(2); // b and the start of c
    e.SetParaAlignment(Qt::AlignHCenter);
    e.SetParaBullet(true);
    QCOMPARE(e.ParaAlignment(), Qt::Alignment(Qt::AlignHCenter));
    QVERIFY(e.ParaBullet());
    QVERIFY(!e.document()->findBlockByNumber(0).textList());
    QVERIFY(e.document()->findBlockByNumber(1).textList());
    QVERIFY(e.document()->findBlockByNumber(2).textList());
    e.SetParaBullet(false);
    QVERIFY(!e.ParaBullet());
    QVERIFY(!e.document()->findBlockByNumber(2).textList());
    e.SetSelStart(0);
    QCOMPARE(e.ParaAlignment(), Qt::Alignment(Qt::AlignLeft));
}

// The window sets the design state: Tahoma 8 pt, then the line "RTF".
void TestRichEdit::designFontReachesTheText()
{
    TRichEdit e;
    e.SetText("avant");
    e.SetFontName("Tahoma");
    e.SetFontSize(8);
    QCOMPARE(e.FontName(), QStringLiteral("Tahoma"));
    QCOMPARE(e.FontSize(), 8);
    QCOMPARE(e.font().pointSize(), 8);
    // Selects the one character after position, so charFormat reports that character itself, then
    // requires Tahoma, 8 pt and an explicit black on it.
    const auto check = [&](int position) {
        QTextCursor c(e.document());
        c.setPosition(position);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(f.fontPointSize(), 8.0);
        QCOMPARE(f.foreground().color(), QColor(Qt::black));
    };
    check(0); // text already there follows the default font
    // Text set after the font change takes it too, checked at its first and last characters (0 and
    // 2 of "RTF").
    e.SetText("RTF");
    check(0);
    check(2);
    // The default format that new text takes holds the same size and an explicit black.
    const QTextCharFormat d = e.DefaultCharFormat();
    QCOMPARE(d.fontPointSize(), 8.0);
    QCOMPARE(d.foreground().color(), QColor(0, 0, 0));
}

// Every encoding row carries the same text s. LoadFromStream must recognise UTF-8 with or without
// its mark and UTF-16 of either byte order by its mark, and read the Windows-1252 row's bytes as s
// as well. Data that begins with {\rtf after blanks or after a UTF-8 mark is read as RTF.
void TestRichEdit::loadPlainText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    const QString s = QStringLiteral("\u00e9t\u00e9 \u20ac\r\nfin");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" + s.toUtf8()) << s;
    QTest::newRow("UTF-8 without BOM") << s.toUtf8() << s;
    // Builds UTF-16 by hand after the matching mark: each code unit gives its low byte first for
    // le and its high byte first for be.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : s) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 LE") << le << s;
    QTest::newRow("UTF-16 BE") << be << s;
    QTest::newRow("Windows-1252") << QByteArray("\xE9t\xE9 \x80\r\nfin") << s;
    QTest::newRow("bare LF") << QByteArray("a\nb") << "a\r\nb";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("RTF after blanks") << QByteArray(" \r\n{\\rtf1 x}") << "x";
    QTest::newRow("RTF after a UTF-8 mark") << QByteArray("\xEF\xBB\xBF{\\rtf1 x}") << "x";
}

// Whatever the input, empty included, the old text "ancien" is replaced entirely and the caret is
// put back at 0.
void TestRichEdit::loadPlainText()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    TRichEdit e;
    e.SetText("ancien");
    e.LoadFromStream(data);
    QCOMPARE(e.Text(), text);
    QCOMPARE(e.SelStart(), 0);
}

// A failed load throws and leaves the document as it was: EError with the stream message for bad
// data, and EFileError for a missing file.
void TestRichEdit::loadErrorsLeaveTheDocument()
{
    TRichEdit e;
    e.SetText("garde");
    try {
        e.LoadFromStream(QByteArray("\xFF\xFE\x41", 3)); // UTF-16 by its mark, odd length
        QFAIL("no error raised");
    } catch (const EError &err) {
        QCOMPARE(err.Message(), QStringLiteral("Erreur au chargement du flux"));
    }
    QCOMPARE(e.Text(), QStringLiteral("garde"));

    TempAppDir dir;
    QVERIFY_THROWS_EXCEPTION(EFileError, e.LoadFromFile(dir.file("absent.rtf")));
    QCOMPARE(e.Text(), QStringLiteral("garde"));
}

// Opening a long message into the shown editor lays out what is shown, and
// the rest later, not the whole text at once; the caret waits at the top, in
// the first paragraph, taking its format. An editor hidden meanwhile lays out
// nothing until it is shown again or asked for its first line.
void TestRichEdit::loadLaysOutWhatIsShown()
{
    // A bold first paragraph followed by 20000 lines: the length lets the test tell laid-out
    // blocks from waiting ones, and the bold checks that the caret takes the first paragraph's
    // format.
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\b Objet\\b0\\par ";
    for (int i = 0; i < 20000; ++i)
        rtf += "Ligne " + QByteArray::number(i) + " du courrier\\par ";
    rtf += "Fin}";
    // A block counts as laid out once its QTextLayout holds at least one line.
    const auto laidOut = [](const QTextBlock &b) { return b.layout() && b.layout()->lineCount() > 0; };

    TRichEdit shown;
    shown.resize(400, 300);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    shown.LoadFromStream(rtf);
    // One pass of events must lay out the top of the document but leave the last block waiting.
    QCoreApplication::processEvents();
    const QTextDocument *doc = shown.document();
    QVERIFY(laidOut(doc->firstBlock()));
    QVERIFY(!laidOut(doc->lastBlock()));
    QCOMPARE(shown.SelStart(), 0);
    QCOMPARE(shown.SelLength(), 0);
    QVERIFY(shown.currentCharFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(shown.Text().left(12), QStringLiteral("Objet\r\nLigne"));
    // Asking for documentSize must give the full height, more than 20000 × 10 pixels, after which
    // the last block is laid out too.
    QVERIFY(doc->documentLayout()->documentSize().height() > 20000 * 10);
    QVERIFY(laidOut(doc->lastBlock()));

    // Hidden, a load lays out nothing until FirstLine lays out the first block to answer; showing
    // the editor after a hidden load lays out the top again and not the end.
    shown.hide();
    shown.LoadFromStream(rtf);
    QVERIFY(!laidOut(doc->firstBlock()));
    QCOMPARE(shown.FirstLine(), QStringLiteral("Objet"));
    QVERIFY(laidOut(doc->firstBlock()));
    shown.LoadFromStream(rtf);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QVERIFY(laidOut(doc->firstBlock()));
    QVERIFY(!laidOut(doc->lastBlock()));
}

// A load sets MaxLength to 0, so a longer text is not cut to 3 characters; StreamIn is not cut by
// a limit of 2 either, and its \par ends the inserted paragraph before the old text.
void TestRichEdit::loadLiftsMaxLength()
{
    TRichEdit e;
    e.SetMaxLength(3);
    e.LoadFromStream("{\\rtf1 un texte bien plus long que trois}");
    QCOMPARE(e.MaxLength(), 0);
    QCOMPARE(e.Text(), QStringLiteral("un texte bien plus long que trois"));
    e.SetMaxLength(2);
    e.SetSelStart(0);
    QVERIFY(e.StreamIn("{\\rtf1 encore plus long\\par}"));
    QVERIFY(e.Text().startsWith("encore plus long\r\n"));
}

// SaveToFile writes exactly the bytes SaveToStream returns, and loading that file gives the same
// text and the same save again.
void TestRichEdit::saveToFileAndBack()
{
    TempAppDir dir;
    TRichEdit e;
    e.LoadFromFile(dataFile("modele_richedit.rtf"));
    const QString path = dir.file("copie.rtf");
    e.SaveToFile(path);
    QCOMPARE(dir.read("copie.rtf"), e.SaveToStream());
    TRichEdit back;
    back.LoadFromFile(path);
    QCOMPARE(back.Text(), e.Text());
    QCOMPARE(back.SaveToStream(), e.SaveToStream());
}

// A file under a folder that does not exist cannot be created; only the start of the message, the
// quoted path and a period, is checked.
void TestRichEdit::saveToFileErrors()
{
    TempAppDir dir;
    TRichEdit e;
    e.SetText("x");
    const QString path = dir.file("absent/message.rtf");
    try {
        e.SaveToFile(path);
        QFAIL("no error raised");
    } catch (const EFileError &err) {
        QVERIFY2(err.Message().startsWith(QStringLiteral("Impossible de cr\u00e9er le fichier \"%1\". ").arg(path)),
                 qPrintable(err.Message()));
    }
}

void TestRichEdit::streamInReplacesTheSelection()
{
    TRichEdit e;
    e.SetText("debut MILIEU fin");
    e.SetSelStart(6);
    e.SetSelLength(6);
    // Selection 6 to 12 is "MILIEU"; the RTF puts bold "gras" and a paragraph break in its place,
    // so Text reads "debut gras\r\n fin" and the caret lands at 6 + 4 + 1 = 11.
    QVERIFY(e.StreamIn("{\\rtf1\\ansi{\\b gras}\\par}"));
    QCOMPARE(e.Text(), QStringLiteral("debut gras\r\n fin"));
    QCOMPARE(e.SelStart(), 11); // caret after the inserted paragraph mark
    // The caret at 7 reads the character before it, the 'g' at 6, which keeps the bold of the
    // inserted RTF.
    e.SetSelStart(7);
    QVERIFY(e.SelBold());
}

// StreamIn returns false for data that is not RTF and changes neither the text nor its length.
void TestRichEdit::streamInRejectsWhatIsNotRtf()
{
    TRichEdit e;
    e.SetText("intact");
    e.SetSelStart(2);
    QVERIFY(!e.StreamIn("pas du RTF"));
    QCOMPARE(e.Text(), QStringLiteral("intact"));
}

// The tool exits with 0 on success, 1 when the file cannot be loaded and 2 for an unknown option,
// and each failing row must also print something on standard error.
void TestRichEdit::exportTool_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("text") << "--text" << dataFile("modele_richedit.rtf") << 0;
    QTest::newRow("rtf") << "--rtf" << dataFile("modele_richedit.rtf") << 0;
    QTest::newRow("html") << "--html" << dataFile("modele_richedit.rtf") << 0;
    QTest::newRow("missing file") << "--text" << dataFile("absent.rtf") << 1;
    QTest::newRow("unknown option") << "--pdf" << dataFile("modele_richedit.rtf") << 2;
}

void TestRichEdit::exportTool()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QProcess p;
    // Runs the tool built at CAUSELIN_EXPORT_TOOL with the option and the file, waiting up to 60
    // seconds for it to finish.
    p.start(QStringLiteral(CAUSELIN_EXPORT_TOOL), {option, file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), exitCode);
    if (exitCode != 0) {
        QVERIFY(!p.readAllStandardError().isEmpty());
        return;
    }
    // The tool's editor is the window's: Tahoma 8 pt by default.
    TRichEdit e;
    // The expected bytes are built here with the same editor setup: Text as UTF-8 for --text, the
    // RTF save for --rtf, and for --html the HTML lines joined by CR LF and wrapped by
    // MailClipboardHtml.
    SetUpMessageEditor(&e);
    e.LoadFromFile(file);
    const QByteArray expected = option == "--text" ? e.Text().toUtf8()
        : option == "--rtf"                        ? e.SaveToStream()
                                                   : MailClipboardHtml(RichTextToHtmlLines(*e.document(), e.DefaultCharFormat())
                                                         .join(QStringLiteral("\r\n")))
                                       .toUtf8();
    const QByteArray out = p.readAllStandardOutput();
    QCOMPARE(out, expected);
    // The RTF must open with code page 1252 and Tahoma as font 0.
    if (option == "--rtf")
        QVERIFY(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"));
    if (option == "--html") { // the first span is the editor's default format
        // Looks at the 70 bytes from the first "<SPAN", where the default format's size and family
        // must appear.
        const QByteArray span = out.mid(out.indexOf("<SPAN"), 70);
        QVERIFY2(span.contains("font-size: 8pt; font-family: Tahoma;"), span.constData());
    }
}

// Only http, https and mailto open, whatever the case of the scheme; script, file, a Windows path,
// a bare anchor and an empty href are refused.
void TestRichEdit::linksOpenWebAndMailOnly_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://exemple.fr/suivi?n=1" << true;
    QTest::newRow("http") << "http://exemple.fr" << true;
    QTest::newRow("mailto") << "mailto:contact@exemple.fr" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://exemple.fr" << true;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("program") << "C:\\Windows\\notepad.exe" << false;
    QTest::newRow("anchor") << "#conditions" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRichEdit::linksOpenWebAndMailOnly()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);
    UrlRecorder recorder;
    // Handlers cover every scheme a row could reach, including "c", the scheme a drive path parses
    // to, so any refused link that still reached openUrl would be recorded.
    for (const char *scheme : {"http", "https", "mailto", "javascript", "file", "c"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    QCOMPARE(TRichEdit::OpenLink(href), opened);
    QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
    // Handlers are removed before recorder goes out of scope at the end of the slot.
    for (const char *scheme : {"http", "https", "mailto", "javascript", "file", "c"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestRichEdit::ctrlClickFollowsALink()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    TRichEdit e;
    e.resize(400, 200);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.LoadFromStream("{\\rtf1 Voir {\\field{\\*\\fldinst HYPERLINK \"https://exemple.fr/\"}{\\fldrslt le site}} ici}");
    QTextCursor at(e.document());
    // The point is the centre of the caret rectangle one character into "site", inside the field's
    // result, where LinkAt must return the field's address.
    at.setPosition(e.document()->find(QStringLiteral("site")).selectionStart() + 1);
    const QPoint point = e.cursorRect(at).center();
    QCOMPARE(e.LinkAt(point), QStringLiteral("https://exemple.fr/"));

    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QVERIFY(recorder.opened.isEmpty()); // a plain click places the caret
    // Only with Control held does the same click open the link, exactly once.
    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://exemple.fr/"))});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// A copy carries the RTF of the selection: pasted back, hidden text, fields
// and links are still there; the plain text holds what a reader sees.
void TestRichEdit::copyAndPasteKeepWhatIsUnseen()
{
    TRichEdit e;
    // A hidden run and a link field: the clipboard's plain text shows only "ab lien c", while its
    // text/rtf part carries the rest.
    e.LoadFromStream("{\\rtf1 a{\\v cach\\'e9}b {\\field{\\*\\fldinst HYPERLINK \"https://x.fr\"}{\\fldrslt lien}} c}");
    e.selectAll();
    e.copy();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QVERIFY2(clip->hasFormat(QStringLiteral("text/rtf")), qPrintable(clip->formats().join(QLatin1Char(' '))));
    QCOMPARE(clip->text(), QStringLiteral("ab lien c"));

    e.Clear();
    e.SetText(QStringLiteral("Début "));
    QTextCursor end(e.document());
    end.movePosition(QTextCursor::End);
    e.setTextCursor(end);
    e.paste();
    QCOMPARE(e.Text(), QStringLiteral("Début ab lien c"));
    const QByteArray saved = e.SaveToStream();
    QVERIFY2(saved.contains("{\\v cach\\u233?}"), saved.constData());
    QVERIFY2(saved.contains("{\\field{\\*\\fldinst HYPERLINK \"https://x.fr\"}{\\fldrslt"), saved.constData());
    QVERIFY(e.document()->isUndoAvailable());
}

void TestRichEdit::pastedPartOfAParagraph_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    // From "un deux\r\ntrois", pasted between "tr" and "ois".
    QTest::newRow("a word") << 3 << 4 << "un deux\r\ntrdeuxois";
    QTest::newRow("a word and its paragraph mark") << 3 << 5 << "un deux\r\ntrdeux\r\nois";
    QTest::newRow("across paragraphs") << 5 << 5 << "un deux\r\ntrux\r\ntrois";
}

// A paste adds the paragraph breaks it holds and no other.
void TestRichEdit::pastedPartOfAParagraph()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    TRichEdit e;
    e.SetText(QStringLiteral("un deux\r\ntrois"));
    e.SetSelStart(start);
    e.SetSelLength(length);
    e.copy();
    // The caret goes to 10, and the expected texts show the paste is inserted there, not put over
    // the copied range.
    e.SetSelStart(10);
    e.paste();
    QCOMPARE(e.Text(), text);
}

// A picture pasted alone is kept in the message and saved as PNG; text typed
// after it is text, without the picture's bytes.
void TestRichEdit::pastedPictureIsKeptAsPng()
{
    // A 40 by 20 image alone on the clipboard; its size must come back as \picw40 and \pich20 in
    // the save.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    auto *data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);

    TRichEdit e;
    e.SetText(QStringLiteral("Logo : "));
    QTextCursor end(e.document());
    end.movePosition(QTextCursor::End);
    e.setTextCursor(end);
    QVERIFY(e.canPaste());
    e.paste();
    // Typed text must not take the picture's image format, so "fin" is plain text and Text shows
    // no picture.
    QTest::keyClicks(&e, QStringLiteral("fin"));
    QCOMPARE(e.Text(), QStringLiteral("Logo : fin"));
    const QTextCharFormat typed = e.textCursor().charFormat();
    QVERIFY(!typed.isImageFormat());
    QVERIFY(!typed.hasProperty(QTextFormat::ImageName));

    const QByteArray saved = e.SaveToStream();
    QVERIFY2(saved.contains("{\\pict\\pngblip\\picw40\\pich20"), saved.constData());
    // Reloading the save gives the same text and the same bytes again.
    TRichEdit back;
    back.LoadFromStream(saved);
    QCOMPARE(back.Text(), QStringLiteral("Logo : fin"));
    QCOMPARE(back.SaveToStream(), saved);
}

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
