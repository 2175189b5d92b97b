// The RTF reader: text and characters, code pages, destinations, fields,
// lists and tables, formatting, insertion over a selection, and inputs that
// are broken on purpose.
#include "lib/HtmlExport.h"
#include "platform/RichEdit.h"
#include "TestSupport.h"
#include "platform/rtf/Codec.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

QString readText(const QByteArray &rtf)
{
    // Each call builds a fresh editor, so no text, font or code page state carries from one row to
    // the next; the expected strings show that Text() separates paragraphs with \r\n and writes a
    // soft line break as U+000B.
    TRichEdit e;
    e.LoadFromStream(rtf);
    return e.Text();
}


} // namespace

// Each private slot runs as a Qt Test function; a slot ending in _data fills the rows of the slot
// of the same name, which then runs once per row and reads its columns with QFETCH.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void codePages_data();
    void codePages();
    void richEditTemplate();
    void templates_data();
    void templates();
    void templateFormats_data();
    void templateFormats();
    void listLevels();
    void numberedLists_data();
    void numberedLists();
    void characterFormats_data();
    void characterFormats();
    void paragraphs_data();
    void paragraphs();
    void finalParagraphMark();
    void streamInKeepsTheTextAfterIt();
    void badInput_data();
    void badInput();
    void randomBytes();
};

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
    // Raw CR and LF bytes in the RTF body are dropped rather than read as text, so the three
    // pieces join into one word.
    QTest::newRow("line ends ignored") << QByteArray("{\\rtf1 ab\r\ncd\nef}") << "abcdef";
    QTest::newRow("named characters")
        << QByteArray("{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\tab x}")
        << QString::fromUtf8("—–‘’“”•\tx");
    // The optional hyphen \- produces no character at all, while \~ and \_ map to the non-breaking
    // space U+00A0 and non-breaking hyphen U+2011.
    QTest::newRow("non-breaking space and hyphen, optional hyphen")
        << QByteArray("{\\rtf1 a\\~b\\_c\\-d}") << QString::fromUtf8("a\u00a0b\u2011cd");
    QTest::newRow("soft line break") << QByteArray("{\\rtf1 a\\line b}") << QString("a\x0b" "b");
    QTest::newRow("unicode with one fallback") << QByteArray("{\\rtf1 \\u8364?x}") << QString::fromUtf8("€x");
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-3913?}") << QString(QChar(0xF0B7));
    QTest::newRow("uc2 skips hex bytes") << QByteArray("{\\rtf1\\uc2 \\u26085\\'93\\'fa!}") << QString::fromUtf8("日!");
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 \\u233 t\\u233 }") << QString::fromUtf8("été");
    QTest::newRow("uc scoped to its group")
        << QByteArray("{\\rtf1 {\\uc2 \\u233 xx}\\u233 yz}") << QString::fromUtf8("ééz");
    QTest::newRow("skip stops at group end") << QByteArray("{\\rtf1 {\\uc3\\u233 a}b}") << QString::fromUtf8("éb");
    QTest::newRow("object placeholder dropped") << QByteArray("{\\rtf1 a\\u-4?b\\u65532?c}") << "abc";
    // -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00, a high and a low surrogate that must be
    // joined into one character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("😀");
    // After "\bin4 " the next four bytes are payload even though they are braces and a backslash;
    // only the brace after them closes the group.
    QTest::newRow("bin payload skipped") << QByteArray("{\\rtf1 a{\\*\\blob\\bin4 }{\\}}b}") << "ab";
    QTest::newRow("bin counts as one fallback") << QByteArray("{\\rtf1 \\u233\\bin2 xyz}") << QString::fromUtf8("éz");
    // Fonts, colours, styles, info, header, footer, pictures, objects and an unknown \*
    // destination all contribute nothing to Text().
    QTest::newRow("tables, destinations and pictures hold no text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
                      "{\\info{\\title T}}{\\header H}{\\footer F}{\\pict\\pngblip 89504e47}"
                      "{\\object{\\objdata 0102}}{\\*\\unknown x}text}")
        << "text";
    // The \fldinst instruction is skipped and the \fldrslt text is shown; the space before "fin"
    // sits outside the field and is kept.
    QTest::newRow("field shows its result") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}"
                                                          "{\\fldrslt lien}} fin}")
                                            << "lien fin";
    // With an empty result the SYMBOL field's character code 74 is shown, which the expectation
    // gives as J.
    QTest::newRow("symbol field shows its character")
        << QByteArray("{\\rtf1 ({\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 12}{\\fldrslt }})}") << "(J)";
    // A non-empty \fldrslt takes precedence over the SYMBOL instruction.
    QTest::newRow("symbol field with a result shows the result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst SYMBOL 74}{\\fldrslt x}}}") << "x";
    QTest::newRow("Unicode half of upr") << QByteArray("{\\rtf1 {\\upr{ansi}{\\*\\ud{uni\\u233 }}}}")
                                         << QString::fromUtf8("unié");
    // The \pntext and \listtext labels are dropped; only the two paragraph texts remain.
    QTest::newRow("bullet text dropped") << QByteArray("{\\rtf1 {\\pntext\\'b7\\tab}item\\par "
                                                       "{\\listtext 2.\\tab}autre}")
                                         << "item\r\nautre";
    // A table starting the document follows the empty paragraph Qt keeps in front of every table.
    QTest::newRow("table cells one paragraph each")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\par c\\cell\\row\\pard fin\\par}")
        << "\r\na\r\nb\r\nc\r\nfin";
    // Spaces before the opening brace and bytes after the matching closing brace are ignored.
    QTest::newRow("text around the document ignored") << QByteArray("  {\\rtf1 in}out") << "in";
    // \par followed by \sect produces only one paragraph break, not an empty paragraph between b
    // and c.
    QTest::newRow("section break ends a paragraph") << QByteArray("{\\rtf1 a\\sect b\\par\\sect c}") << "a\r\nb\r\nc";
    QTest::newRow("page and column breaks end a paragraph")
        << QByteArray("{\\rtf1 a\\page b\\column c\\par\\page d}") << "a\r\nb\r\nc\r\nd";
    // A hex escape missing its second digit at the end of the input is dropped without losing the
    // text already read.
    QTest::newRow("escape cut by the end of the file") << QByteArray("{\\rtf1 abc\\'8") << "abc";
    QTest::newRow("escape with one hex digit") << QByteArray("{\\rtf1 abc\\'8}") << "abc";
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

void TestRtfReader::codePages_data()
{
    // Each row checks how 8-bit bytes are decoded by the code page chosen by the document header
    // or by the current font's \fcharset.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Without \ansicpg the \ansi document decodes with code page 1252, bytes above 0x7F included.
    QTest::newRow("default 1252") << QByteArray("{\\rtf1\\ansi \\'e9\\'80\\'9c}") << QString::fromUtf8("é€œ");
    QTest::newRow("ansicpg 1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}") << QString::fromUtf8("šč");
    QTest::newRow("ansicpg 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}") << QString::fromUtf8("Пр");
    // The same escaped byte decodes differently outside the group and inside it, where \f1 selects
    // the charset 161 font.
    QTest::newRow("font charset 161") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 A;}{\\f1\\fcharset161 G;}}"
                                                    "\\'e1{\\f1\\'e1}}")
                                      << QString::fromUtf8("áα");
    // An unescaped 8-bit byte is decoded through the current font's charset just like a \'hh
    // escape.
    QTest::newRow("font charset 238 raw text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset238 CE;}}\\f1 \xb9}") << QString::fromUtf8("ą");
    // Under a double-byte code page two consecutive \'hh escapes form one character, so the lead
    // byte must be held until its trail byte arrives.
    QTest::newRow("Shift_JIS pairs") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}")
                                     << QString::fromUtf8("日本");
    QTest::newRow("GBK") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 S;}}\\f0 \\'d6\\'d0}")
                         << QString::fromUtf8("中");
    QTest::newRow("Big5") << QByteArray("{\\rtf1\\ansicpg950 \\'a4\\'a4}") << QString::fromUtf8("中");
    QTest::newRow("EUC-KR") << QByteArray("{\\rtf1\\ansicpg949 \\'c7\\'d1}") << QString::fromUtf8("한");
    QTest::newRow("Thai") << QByteArray("{\\rtf1\\ansicpg874 \\'a1}") << QString::fromUtf8("ก");
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac \\'8e}") << QString::fromUtf8("é");
    QTest::newRow("pc 437") << QByteArray("{\\rtf1\\pc \\'82}") << QString::fromUtf8("é");
    QTest::newRow("pca 850") << QByteArray("{\\rtf1\\pca \\'90}") << QString::fromUtf8("É");
    // A charset 2 font maps each byte into the private use area: 'a' is 0x61, and 0xF000 + 0x61 =
    // 0xF061.
    QTest::newRow("symbol font") << QByteArray("{\\rtf1{\\fonttbl{\\f2\\fcharset2 Symbol;}}{\\f2 a}}")
                                 << QString(QChar(0xF061));
    // An \ansicpg value with no known codec leaves 1252 in force.
    QTest::newRow("unknown code page falls back to 1252") << QByteArray("{\\rtf1\\ansicpg99999 \\'e9}")
                                                          << QString::fromUtf8("é");
}

void TestRtfReader::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

void TestRtfReader::richEditTemplate()
{
    // Unlike templates(), this editor keeps its own default font before loading.
    TRichEdit e;
    e.LoadFromFile(QStringLiteral(CAUSELIN_TEST_DATA "/rtf/modele_richedit.rtf"));
    QCOMPARE(e.Text(), QString::fromUtf8("Bonjour [?],\r\n\r\n"
                                         "Votre réclamation du [Date de la demande] a été reçue.\r\n"
                                         "Montant : 12\u00a0€ — payé ≥ montant dû.\r\n"
                                         "première étape\r\nseconde étape\r\n"
                                         "ancien Cordialement\x0b|"));
    // The expected text holds six \r\n, giving seven blocks: block 2 is the "Votre réclamation"
    // line, blocks 4 and 5 the two steps, block 6 the closing line.
    const QTextDocument *doc = e.document();
    QCOMPARE(doc->blockCount(), 7);
    // Only the horizontal bits are compared, since the alignment may also carry vertical flags.
    QCOMPARE(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(doc->findBlockByNumber(4).textList());
    // Both steps must share one QTextList rather than each owning its own list.
    QCOMPARE(doc->findBlockByNumber(4).textList(), doc->findBlockByNumber(5).textList());
    QCOMPARE(doc->findBlockByNumber(4).textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!doc->findBlockByNumber(6).textList());
    // The phrase position from FindText is used to read the format of its first character: red,
    // Tahoma, 8 pt.
    const int montant = e.FindText(QString::fromUtf8("montant dû"));
    QCOMPARE(formatAt(doc, montant).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatAt(doc, montant).fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(formatAt(doc, montant).fontPointSize(), 8.0);
    // Later text in the same file is 12 pt, so the 8 pt above comes from the document and not from
    // a whole-document default.
    QCOMPARE(formatAt(doc, e.FindText("Cordialement")).fontPointSize(), 12.0);
    QVERIFY(formatAt(doc, e.FindText("ancien")).fontStrikeOut());
}

namespace {
// Builds the path of a named fixture inside the rtf folder of the test data directory.
QString fixture(const QString &name) { return QStringLiteral(CAUSELIN_TEST_DATA "/rtf/") + name; }
} // namespace

// Templates as other writers make them, read into the window's editor.
void TestRtfReader::templates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // This file never states a size, and its text must still come out with four paragraphs.
    QTest::newRow("LibreOffice letter") << "libreoffice_sans_taille.rtf"
                                        << "Madame, Monsieur,\r\nVotre dossier est complet.\r\n"
                                           "Petit texte puis normal\r\nCordialement";
    // The fixture's text names Tahoma itself; the CJK words need the Shift_JIS and GBK font
    // charsets to decode.
    QTest::newRow("Shift_JIS and GBK fonts") << "polices_asiatiques.rtf" << QString::fromUtf8("Tahoma 日本 et 中文.");
    QTest::newRow("font name in the document's code page") << "police_ansicpg932.rtf" << QString::fromUtf8("日本");
    QTest::newRow("page and column breaks") << "sauts.rtf"
                                            << QString::fromUtf8("Fin de page\r\nDébut de page\r\n"
                                                                 "Colonne suivante\r\nAprès le saut");
    QTest::newRow("list levels") << "liste_niveaux.rtf" << "Premier point\r\nSous-point\r\nSecond point\r\nFin";
}

void TestRtfReader::templates()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    // The editor starts as Tahoma 8 pt so that the expected strings and formats show whether the
    // document's own defaults replace these.
    TRichEdit e;
    e.SetFontName("Tahoma");
    e.SetFontSize(8);
    e.LoadFromFile(fixture(file));
    QCOMPARE(e.Text(), text);
}

void TestRtfReader::templateFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    // All four LibreOffice rows read the same fixture, each checking a different word.
    const QString lo = "libreoffice_sans_taille.rtf";
    // LibreOffice never writes \fs24: text that names no size is 12 pt, after \plain too.
    QTest::newRow("no size is 12 pt") << lo << "Madame" << "Liberation Sans" << 12.0 << false;
    QTest::newRow("bold, no size") << lo << "dossier" << "Liberation Sans" << 12.0 << true;
    // A word with its own \fs and font keeps them: Arial at 10 pt.
    QTest::newRow("explicit size") << lo << "Petit" << "Arial" << 10.0 << false;
    // \plain returns to the document's default font and 12 pt, not to the editor's Tahoma 8 pt set
    // before loading.
    QTest::newRow("plain resets to the default font, 12 pt") << lo << "normal" << "Liberation Sans" << 12.0 << false;
    // The font table name itself is stored in the font's charset and must be decoded with it.
    QTest::newRow("Shift_JIS font name") << "polices_asiatiques.rtf" << QString::fromUtf8("日本")
                                         << QString::fromUtf8("ＭＳ 明朝") << 10.0 << false;
    QTest::newRow("GBK font name") << "polices_asiatiques.rtf" << QString::fromUtf8("中文")
                                   << QString::fromUtf8("宋体") << 10.0 << false;
    // This font name is decoded with the document's \ansicpg932 code page.
    QTest::newRow("font name in ansicpg 932") << "police_ansicpg932.rtf" << QString::fromUtf8("日本")
                                              << QString::fromUtf8("ＭＳ ゴシック") << 10.0 << false;
}

void TestRtfReader::templateFormats()
{
    QFETCH(QString, file);
    QFETCH(QString, word);
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(bool, bold);
    TRichEdit e;
    e.SetFontName("Tahoma");
    e.SetFontSize(8);
    e.LoadFromFile(fixture(file));
    const int at = e.FindText(word);
    QVERIFY(at >= 0);
    // Every character of the word is checked, so a format change in the middle of the word also
    // fails.
    for (int i = at; i < at + word.size(); ++i) {
        const QTextCharFormat f = formatAt(e.document(), i);
        QCOMPARE(f.fontFamilies().toStringList().value(0), family);
        QCOMPARE(f.fontPointSize(), size);
        // Bold is any weight at or above QFont::Bold, so heavier weights also count.
        QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    }
    // The e-mail says the same.
    const QString html = RichTextToHtmlLines(*e.document(), e.DefaultCharFormat()).join('\n');
    // The HTML conversion uses the document and the editor's default character format; the word is
    // searched in the joined lines.
    const qsizetype inHtml = html.indexOf(word);
    // The last "<SPAN" before the word opens the span that holds it; cutting at the first '>'
    // leaves just its opening tag.
    const QString span = html.mid(html.lastIndexOf(QStringLiteral("<SPAN"), inHtml)).section('>', 0, 0);
    // QString::arg(double) writes 12.0 as "12" and 10.0 as "10", matching how sizes are written in
    // the style.
    QVERIFY2(span.contains(QStringLiteral("font-size: %1pt; font-family: %2;").arg(size).arg(family)), qPrintable(span));
}

// A Word list's sub-level stands deeper than its level, and stays there
// through a save and a load: the second save gives the bytes of the first.
void TestRtfReader::listLevels()
{
    TRichEdit e;
    e.LoadFromFile(fixture("liste_niveaux.rtf"));
    // Lists each block's list indent, with 0 for a block outside any list.
    const auto indents = [](const QTextDocument *doc) {
        QList<int> out;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            out << (b.textList() ? b.textList()->format().indent() : 0);
        return out;
    };
    // The first and third points sit at level 1, the sub-point at 2, and "Fin" is outside the
    // list.
    const QList<int> expected{1, 2, 1, 0};
    QCOMPARE(indents(e.document()), expected);
    // The sub-point must not split the outer list: its first and third blocks share one QTextList.
    QCOMPARE(e.document()->findBlockByNumber(0).textList(), e.document()->findBlockByNumber(2).textList());
    // The first save is compared byte for byte with a save of the reloaded document.
    const QByteArray first = e.SaveToStream();
    TRichEdit back;
    back.LoadFromStream(first);
    QCOMPARE(indents(back.document()), expected);
    QCOMPARE(back.SaveToStream(), first);
}

void TestRtfReader::numberedLists_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // QTextList::itemNumber counts an item's position inside its own list, so numbers show which
    // paragraphs share a list.
    QTest::addColumn<QString>("numbers"); // per paragraph: its number in its list, 0 for none
    // pn names no start number; pn1 sets \pnstart1.
    const QByteArray pn = "{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}";
    const QByteArray pn1 = "{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta.}}";
    // The \pntext label is dropped from the text but is read here as each item's visible number.
    const auto item = [](int n) { return "{\\pntext " + QByteArray::number(n) + ".\\tab}"; };
    // Only one \pard and one \pn open the list; later items inherit them because no \pard follows.
    QTest::newRow("described once") << QByteArray("{\\rtf1\\pard" + item(1) + pn + "a\\par" + item(2) + "b\\par"
                                                  + item(3) + "c\\par}")
                                    << "1 2 3";
    // Every item repeats \pard and \pnstart1, yet labels 2 and 3 keep b and c in the same list as
    // a.
    QTest::newRow("described on every item") << QByteArray("{\\rtf1\\pard" + item(1) + pn1 + "a\\par\\pard" + item(2)
                                                           + pn1 + "b\\par\\pard" + item(3) + pn1 + "c\\par}")
                                             << "1 2 3";
    // Compared with the row above, the third item's label is 1. rather than 3., and it is read as
    // the start of a new list.
    QTest::newRow("a new list right after one") << QByteArray("{\\rtf1\\pard" + item(1) + pn1 + "a\\par" + item(2)
                                                              + "b\\par\\pard" + item(1) + pn1 + "c\\par}")
                                                << "1 2 1";
    // c is numbered 3, so it rejoins the list of a and b across the unnumbered note, guided by its
    // label and \pnstart3.
    QTest::newRow("numbers carried on past a paragraph")
        << QByteArray("{\\rtf1\\pard" + item(1) + pn1 + "a\\par" + item(2) + "b\\par\\pard note\\par\\pard" + item(3)
                      + "{\\*\\pn\\pnlvlbody\\pnstart3\\pndec{\\pntxta.}}c\\par}")
        << "1 2 0 3";
    // b is indented deeper with label 1 and becomes the first item of a nested level; c returns to
    // a's indent and is its list's second item.
    QTest::newRow("a sub-level between items")
        << QByteArray("{\\rtf1\\pard" + item(1) + pn1 + "\\fi-360\\li360 a\\par\\pard" + item(1) + pn1
                      + "\\fi-360\\li720 b\\par\\pard" + item(2)
                      + "{\\*\\pn\\pnlvlbody\\pnstart2\\pndec{\\pntxta.}}\\fi-360\\li360 c\\par}")
        << "1 1 2";
}

void TestRtfReader::numberedLists()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, numbers);
    TRichEdit e;
    e.LoadFromStream(rtf);
    QStringList got;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        got << QString::number(b.textList() ? b.textList()->itemNumber(b) + 1 : 0);
    QCOMPARE(got.join(' '), numbers);
    const QByteArray saved = e.SaveToStream();
    TRichEdit back;
    back.LoadFromStream(saved);
    // Reloading what was saved and saving again must give the same bytes, so list structure
    // survives a round trip.
    QCOMPARE(back.SaveToStream(), saved);
}

void TestRtfReader::characterFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // The "X" in each row is the only capital X in the document, including the font names.
    QTest::addColumn<QString>("property"); // checked on the character "X"
    QTest::addColumn<QVariant>("value");
    // Font 0 is Arial and font 1 Courier New; colour entry 0 is empty (automatic) and entry 1 is
    // 0,128,255, written #0080ff.
    const QByteArray tables = "{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green128\\blue255;}";
    QTest::newRow("bold") << QByteArray("{\\rtf1 a\\b X}") << "bold" << QVariant(true);
    QTest::newRow("bold off") << QByteArray("{\\rtf1 \\b a\\b0 X}") << "bold" << QVariant(false);
    QTest::newRow("group restores") << QByteArray("{\\rtf1 {\\b a}X}") << "bold" << QVariant(false);
    QTest::newRow("plain resets") << QByteArray("{\\rtf1 \\b\\i a\\plain X}") << "italic" << QVariant(false);
    QTest::newRow("italic") << QByteArray("{\\rtf1 \\i X}") << "italic" << QVariant(true);
    QTest::newRow("underline") << QByteArray("{\\rtf1 \\ul X}") << "underline" << QVariant(true);
    QTest::newRow("double underline") << QByteArray("{\\rtf1 \\uldb X}") << "underline" << QVariant(true);
    QTest::newRow("ulnone") << QByteArray("{\\rtf1 \\ul a\\ulnone X}") << "underline" << QVariant(false);
    QTest::newRow("strike") << QByteArray("{\\rtf1 \\strike X}") << "strike" << QVariant(true);
    // \fs counts half points: 30 gives 15 pt.
    QTest::newRow("size") << QByteArray("{\\rtf1 \\fs30 X}") << "size" << QVariant(15.0);
    // An out-of-range \fs is ignored and the 12 pt document default applies, not the editor's 8
    // pt.
    QTest::newRow("absurd size is the default") << QByteArray("{\\rtf1 \\fs999999999 X}") << "size" << QVariant(12.0);
    QTest::newRow("font") << QByteArray("{\\rtf1" + tables + "\\f1 X}") << "font" << QVariant("Courier New");
    // No \f appears before X, so \deff1 picks Courier New.
    QTest::newRow("default font") << QByteArray("{\\rtf1\\deff1" + tables + " X}") << "font"
                                  << QVariant("Courier New");
    // \f77 names no table entry and falls back to the \deff0 font, Arial.
    QTest::newRow("unknown font is the default") << QByteArray("{\\rtf1\\deff0" + tables + "\\f77 X}") << "font"
                                                 << QVariant("Arial");
    QTest::newRow("colour") << QByteArray("{\\rtf1" + tables + "\\cf1 X}") << "color" << QVariant("#0080ff");
    // Entry 0 of the colour table is the automatic colour, read as black.
    QTest::newRow("automatic colour") << QByteArray("{\\rtf1" + tables + "\\cf0 X}") << "color"
                                      << QVariant("#000000");
    // An index past the end of the colour table also gives black.
    QTest::newRow("colour out of range") << QByteArray("{\\rtf1" + tables + "\\cf99 X}") << "color"
                                         << QVariant("#000000");
}

void TestRtfReader::characterFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    TRichEdit e;
    e.SetFontName("Tahoma");
    // The editor's Tahoma 8 pt must not leak into loaded text: the defaults expected above are 12
    // pt and the table fonts.
    e.SetFontSize(8);
    e.LoadFromStream(rtf);
    const QTextCharFormat f = formatAt(e.document(), e.FindText("X"));
    QVariant actual;
    // Each property name is turned into a QVariant of the same type as its expected value;
    // QColor::name() gives lower-case #rrggbb.
    if (property == "bold")
        actual = f.fontWeight() >= QFont::Bold;
    else if (property == "italic")
        actual = f.fontItalic();
    else if (property == "underline")
        actual = f.fontUnderline();
    else if (property == "strike")
        actual = f.fontStrikeOut();
    else if (property == "size")
        actual = f.fontPointSize();
    else if (property == "font")
        actual = f.fontFamilies().toStringList().value(0);
    else if (property == "color")
        actual = f.foreground().color().name();
    QCOMPARE(actual, value);
}

void TestRtfReader::paragraphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Any list style other than a disc is written as "1".
    QTest::addColumn<QString>("expected"); // per paragraph: alignment letter, then "*" for a bullet, "1" numbered
    QTest::newRow("alignments") << QByteArray("{\\rtf1 \\ql a\\par\\qc b\\par\\qr c\\par\\qj d\\par}") << "l c r j";
    // \pard resets the centred alignment back to left.
    QTest::newRow("pard resets") << QByteArray("{\\rtf1 \\qc a\\par\\pard b\\par}") << "c l";
    // \pnlvlblt gives a disc list; b inherits it because no \pard precedes it, and the \pard
    // before c ends the list.
    QTest::newRow("RichEdit bullets") << QByteArray("{\\rtf1 \\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt"
                                                    "{\\pntxtb\\'b7}}a\\par{\\pntext\\'b7\\tab}b\\par\\pard c\\par}")
                                      << "l* l* l";
    QTest::newRow("RichEdit numbers") << QByteArray("{\\rtf1 \\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec"
                                                    "{\\pntxta.}}a\\par}")
                                      << "l1";
    // \ls1 and \ls2 reach list ids 5 and 6 through the override table; \levelnfc23 there gives the
    // disc, \levelnfc0 the numbered list.
    QTest::newRow("Word list table")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid5}"
                      "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid6}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid6\\ls2}}"
                      "\\pard\\ls1{\\listtext\\'b7\\tab}a\\par\\pard\\ls2\\qc{\\listtext 1.\\tab}b\\par\\pard c\\par}")
        << "l* c1 l";
}

void TestRtfReader::paragraphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    TRichEdit e;
    e.LoadFromStream(rtf);
    QStringList got;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        // Right is tested before centre and justify; anything else, including an unset alignment,
        // counts as left.
        QString s = (a & Qt::AlignRight) ? "r" : (a & Qt::AlignHCenter) ? "c" : (a & Qt::AlignJustify) ? "j" : "l";
        if (QTextList *list = b.textList())
            s += list->format().style() == QTextListFormat::ListDisc ? "*" : "1";
        got << s;
    }
    QCOMPARE(got.join(' '), expected);
}

// A document's last \par ends its last paragraph: it adds no empty one, so
// that saving and loading again never grows a message.
void TestRtfReader::finalParagraphMark()
{
    // A single \par only ends the one paragraph.
    QCOMPARE(readText("{\\rtf1 a\\par}"), QStringLiteral("a"));
    // The second \par leaves one empty paragraph, which Text() shows as a trailing \r\n.
    QCOMPARE(readText("{\\rtf1 a\\par\\par}"), QStringLiteral("a\r\n"));
    // The space before the closing brace and the CRLF after it add nothing.
    QCOMPARE(readText("{\\rtf1 a\\par }\r\n"), QStringLiteral("a"));
    QCOMPARE(readText("{\\rtf1 \\par}"), QString());
    TRichEdit e;
    // \fs40 is 20 pt and \fs20 is 10 pt; the empty first paragraph keeps 20 pt.
    e.LoadFromStream("{\\rtf1 \\fs40\\par\\fs20 texte\\par}"); // an empty first line keeps its size
    QCOMPARE(e.document()->firstBlock().charFormat().fontPointSize(), 20.0);
    QCOMPARE(e.document()->lastBlock().charFormat().fontPointSize(), 10.0);
    e.SetText("un\r\n\r\ndeux\r\n");
    // Three save and load rounds must leave the text, trailing \r\n included, unchanged.
    for (int i = 0; i < 3; ++i)
        e.LoadFromStream(e.SaveToStream());
    QCOMPARE(e.Text(), QStringLiteral("un\r\n\r\ndeux\r\n"));
}

// What follows the insertion point stays a paragraph of its own when the
// streamed text ends with a paragraph mark (a message streamed in front of
// a snippet), and keeps its own paragraph format.
void TestRtfReader::streamInKeepsTheTextAfterIt()
{
    TRichEdit target;
    // The target starts as one right-aligned paragraph.
    target.LoadFromStream("{\\rtf1 \\qr snippet\\par}");
    target.SetSelStart(0);
    // StreamIn reports success; its text ends with \par, so "snippet" stays a paragraph of its own
    // after it.
    QVERIFY(target.StreamIn("{\\rtf1 \\qc message\\par second\\par}"));
    QCOMPARE(target.Text(), QStringLiteral("message\r\nsecond\r\nsnippet"));
    // The paragraph after the insertion keeps its own \qr, while the first inserted paragraph
    // takes \qc from the streamed text.
    QCOMPARE(target.document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(target.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // characterCount counts the paragraph separator QTextDocument keeps at the end, so minus one
    // is the end of the text.
    target.SetSelStart(int(target.document()->characterCount()) - 1);
    QVERIFY(target.StreamIn("{\\rtf1 end\\par}"));
    // At the end of the text the streamed final \par adds no paragraph, so "end" joins "snippet".
    QCOMPARE(target.Text(), QStringLiteral("message\r\nsecond\r\nsnippetend"));
}

void TestRtfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Only a prefix is checked, since how much survives after the damage differs per row.
    QTest::addColumn<QString>("startsWith");
    QTest::newRow("200000-deep braces") << QByteArray("{\\rtf1 a" + QByteArray(200000, '{') + "x"
                                                      + QByteArray(200000, '}') + "b}")
                                        << "a";
    // Each '{' becomes "{\*\x ", giving 20000 nested ignorable groups whose contents are skipped,
    // so a and b meet.
    QTest::newRow("deep ignorable groups") << QByteArray("{\\rtf1 a" + QByteArray(20000, '{').replace("{", "{\\*\\x ")
                                                         + QByteArray(20000, '}') + "b}")
                                           << "ab";
    // Groups left open at the end of the input still keep their text.
    QTest::newRow("unclosed braces") << QByteArray(QByteArray("{\\rtf1 a{\\b b{\\i c") + QByteArray(1000, '{'))
                                     << "abc";
    QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}}b") << "a";
    QTest::newRow("truncated escape") << QByteArray("{\\rtf1 ab\\'") << "ab";
    QTest::newRow("truncated word") << QByteArray("{\\rtf1 ab\\u") << "ab";
    // A \' followed by non-hex letters keeps those letters as text.
    QTest::newRow("broken hex") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    // A \bin count larger than the input swallows the rest, leaving only the text before it.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}") << "a";
    QTest::newRow("bin beyond int") << QByteArray("{\\rtf1 a\\bin99999999999999999999 xyz}") << "a";
    QTest::newRow("huge uc") << QByteArray("{\\rtf1 a{\\uc2147483647\\u233 xyz}b}") << QString::fromUtf8("aéb");
    QTest::newRow("absurd unicode") << QByteArray("{\\rtf1 \\u99999999?a\\u-99999999?b}") << QString::fromUtf8("\ufffda\ufffdb");
    QTest::newRow("negative size") << QByteArray("{\\rtf1 \\fs-5 a}") << "a";
    QTest::newRow("huge font and colour indices")
        << QByteArray("{\\rtf1{\\fonttbl{\\f2147483647 X;}}{\\colortbl;\\red999\\green-4\\blue0;}"
                      "\\f-2147483648\\cf2147483647 a\\cf1 b}")
        << "ab";
    QTest::newRow("huge indents") << QByteArray("{\\rtf1 \\li2147483647\\fi-2147483648 a\\par}") << "a";
    // The 100000-letter control word is read as one word ending at its space, so z is kept.
    QTest::newRow("long control word") << QByteArray("{\\rtf1 \\" + QByteArray(100000, 'a') + " z}") << "z";
    // The explicit length keeps the NUL byte inside the array; the NUL is dropped from the text.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 10) << "ab";
    // The empty prefix always matches; the row only checks that loading, the size bound and saving
    // complete.
    QTest::newRow("no closing brace at all") << QByteArray("{\\rtf1") << "";
}

void TestRtfReader::badInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, startsWith);
    TRichEdit e;
    e.LoadFromStream(rtf);
    QVERIFY2(e.Text().startsWith(startsWith), qPrintable(e.Text().left(40)));
    // The document may hold at most one character per input byte, plus the final paragraph
    // separator.
    QVERIFY(e.document()->characterCount() <= rtf.size() + 1);
    e.SaveToStream(); // what was read can be written
}

void TestRtfReader::randomBytes()
{
    // A fixed seed makes every run use the same 300 inputs.
    QRandomGenerator rng(20240501);
    // Mostly RTF syntax and letters found in common control words, plus two high bytes, so random
    // data forms control words often.
    const char alphabet[] = "{}\\'*;0123456789-abcdefuxrtbinpardlsfc \r\n\xe9\x80";
    for (int round = 0; round < 300; ++round) {
        QByteArray data = "{\\rtf1 ";
        const int size = int(rng.bounded(2000));
        for (int i = 0; i < size; ++i)
            data += rng.bounded(4) == 0 ? char(rng.bounded(256)) : alphabet[rng.bounded(int(sizeof alphabet - 1))];
        TRichEdit e;
        e.LoadFromStream(data);
        QVERIFY(e.document()->characterCount() <= data.size() + 1);
        TRichEdit back;
        back.LoadFromStream(e.SaveToStream());
        // Whatever the reader built must save and read back to the same text.
        QCOMPARE(back.Text(), e.Text());
    }
}

// QTEST_MAIN supplies main, which runs every test slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestRtfReader)
#include "tst_rtf_reader.moc"
