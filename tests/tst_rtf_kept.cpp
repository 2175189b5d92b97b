// What a template holds that the editor cannot show is kept and written back
// at its place; what it can show (links, highlight, raised text, capitals,
// underline kinds) it shows, and writes back as it was read.
#include "platform/RichEdit.h"
#include "TestSupport.h"
#include "platform/rtf/CharKinds.h"
#include "platform/rtf/Codec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QtTest>

#include <algorithm>

namespace {

// Loads rtf into a fresh editor and returns its save; comparing save(x) with x checks that a save
// reads back and writes the same bytes.
QByteArray save(const QByteArray &rtf)
{
    TRichEdit e;
    e.LoadFromStream(rtf);
    return e.SaveToStream();
}


// Document position where text first occurs, found by QTextDocument::find.
int positionOf(const TRichEdit &e, const QString &text)
{
    return e.document()->find(text).selectionStart();
}

} // namespace

class TestRtfKept : public QObject {
    Q_OBJECT
private slots:
    void keptThroughSave_data();
    void keptThroughSave();
    void links_data();
    void links();
    void characterKinds_data();
    void characterKinds();
    void documentPartsStayWithTheDocument();
    void keptRtfMovesBetweenDocuments();
    void footnoteMarkIsShown();
};

// Each row: a template, the editor's plain text, and what its save must hold.
// Every row is also saved twice: the two saves are the same bytes, and the
// second reads back with the same plain text.
void TestRtfKept::keptThroughSave_data()
{
    // Each entry of saved must occur somewhere in the first save; their order is not checked.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("saved");

    QTest::newRow("hidden run")
        << QByteArray("{\\rtf1\\ansi Bonjour {\\v note interne \\'e9}Madame}") << QString("Bonjour Madame")
        << QByteArrayList{"{\\v note interne \\u233?}"};
    QTest::newRow("hidden run keeps its format")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}a{\\f1\\b\\v cach\\'e9}b}") << QString("ab")
        << QByteArrayList{"Courier New", "\\b\\f1", "{\\v cach\\u233?}"};
    // \cf7 names no entry of the two-colour table, so c writes like b and both are saved as one
    // hidden run "bc", while red d is written on its own under \cf2.
    QTest::newRow("hidden runs that write alike are one")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}a{\\v b}{\\v\\cf7 c}{\\v\\cf1 d}e}") << QString("ae")
        << QByteArrayList{"a{\\v bc}\\cf2{\\v d}\\cf1 e"};
    // The hidden \par adds no break to Text, so "un" and "deux" share a paragraph, yet the save
    // writes it back inside the hidden group.
    QTest::newRow("hidden paragraph mark joins paragraphs")
        << QByteArray("{\\rtf1 un{\\v note\\par}deux\\par trois}") << QString("undeux\r\ntrois")
        << QByteArrayList{"{\\v note\\par }"};
    QTest::newRow("hidden marker is no marker")
        << QByteArray("{\\rtf1 {\\v [?]}Bonjour}") << QString("Bonjour") << QByteArrayList{"{\\v [?]}"};
    // The footnote mark and its body are kept as unseen objects that add no text, so Text reads
    // "Texte suite.".
    QTest::newRow("footnote")
        << QByteArray("{\\rtf1 Texte{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Source.} suite.}")
        << QString("Texte suite.") << QByteArrayList{"\\super\\chftn", "{\\footnote\\pard\\plain{\\super\\chftn} Source.}"};
    QTest::newRow("header and footer")
        << QByteArray("{\\rtf1{\\header\\pard\\qc En-t\\'eate\\par}{\\footer\\pard Pied\\par}\\pard Corps}")
        << QString("Corps") << QByteArrayList{"{\\header\\pard\\qc En-t\\'eate\\par}", "{\\footer\\pard Pied\\par}"};
    QTest::newRow("style sheet and information")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\b Titre 1;}}{\\info{\\title Lettre}}\\pard\\s1 Titre}")
        << QString("Titre") << QByteArrayList{"{\\stylesheet{\\s0 Normal;}{\\s1\\b Titre 1;}}{\\info{\\title Lettre}}", "\\s1"};
    QTest::newRow("page settings")
        << QByteArray("{\\rtf1\\paperw11906\\paperh16838\\margl1134\\sectd\\sbknone\\pgwsxn11906\\pard Texte}")
        << QString("Texte") << QByteArrayList{"\\paperw11906\\paperh16838\\margl1134\\sectd\\sbknone\\pgwsxn11906"};
    // The field's result is shown as text while its instruction is kept, and the save writes both
    // back as they were read.
    QTest::newRow("field keeps its instruction and shows its result")
        << QByteArray("{\\rtf1 Le {\\field{\\*\\fldinst DATE \\\\@ \"dd/MM/yyyy\"}{\\fldrslt 05/05/2020}}.}")
        << QString("Le 05/05/2020.")
        << QByteArrayList{"{\\field{\\*\\fldinst DATE \\\\@ \"dd/MM/yyyy\"}{\\fldrslt 05/05/2020}}"};
    // An empty result leaves Text with the two spaces around it, and the save drops the empty
    // {\fldrslt } group.
    QTest::newRow("field without result")
        << QByteArray("{\\rtf1 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt }} fin}") << QString("Page  fin")
        << QByteArrayList{"{\\field{\\*\\fldinst PAGE}}"};
    QTest::newRow("two adjacent fields stay two")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}{\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}}")
        << QString("12")
        << QByteArrayList{"{\\field{\\*\\fldinst PAGE}{\\fldrslt", " 1}}{\\field{\\*\\fldinst PAGE}{\\fldrslt", " 2}}"};
    QTest::newRow("field whose result is only unseen RTF")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst REF sig}{\\fldrslt{\\*\\bkmkstart x}}}b}") << QString("ab")
        << QByteArrayList{"a{\\field{\\*\\fldinst REF sig}{\\fldrslt{\\*\\bkmkstart x}}}b"};
    QTest::newRow("bookmarks and unknown groups")
        << QByteArray("{\\rtf1 a{\\*\\bkmkstart sig}b{\\*\\bkmkend sig}{\\*\\inconnu {\\b x}}c}") << QString("abc")
        << QByteArrayList{"a{\\*\\bkmkstart sig}b{\\*\\bkmkend sig}{\\*\\inconnu{\\b x}}c"};
    // \page becomes a paragraph break in Text and is written back as \par, with \pagebb on the
    // paragraph that follows.
    QTest::newRow("page break")
        << QByteArray("{\\rtf1 un\\page deux}") << QString("un\r\ndeux") << QByteArrayList{"un\\par", "\\pagebb deux"};
    // The save writes paragraph words in its own order, \keepn and \tx before \sl, and repeats
    // them for every paragraph.
    QTest::newRow("line spacing and paragraph words")
        << QByteArray("{\\rtf1\\pard\\sl360\\slmult1\\keepn\\tx1134 a\\par b}") << QString("a\r\nb")
        << QByteArrayList{"\\pard\\keepn\\tx1134\\sl360\\slmult1", "\\pard\\keepn\\tx1134\\sl360\\slmult1 b\\par"};
    // After \s21 the save writes every paragraph setting, zeros and \ql included, so the style's
    // \qc and \sa120 cannot override the paragraph's own \ql and \sa0.
    QTest::newRow("a style's paragraph is written whole after its style")
        << QByteArray("{\\rtf1{\\stylesheet{\\s21\\qc\\sa120 Titre;}}\\pard\\s21\\ql\\sa0 a\\par}") << QString("a")
        << QByteArrayList{"\\pard\\s21\\fi0\\li0\\ri0\\sb0\\sa0\\ql"};
    // \_ shows as U+2011 in Text, and \- is written back as the escaped byte \'ad between é and p.
    QTest::newRow("soft and non-breaking hyphens")
        << QByteArray("{\\rtf1 r\\'e9\\-ponse anti\\_virus}") << QString::fromUtf8("réponse anti\u2011virus")
        << QByteArrayList{"\\'e9\\'adponse"};
    // Text or control words inside the field group but outside fldinst and fldrslt stay in the
    // field's kept opening, before {\*\fldinst.
    QTest::newRow("text of a field's group outside its result")
        << QByteArray("{\\rtf1 a{\\field x{\\*\\fldinst PAGE}{\\fldrslt 1}} b}") << QString("a1 b")
        << QByteArrayList{"{\\field x{\\*\\fldinst PAGE}{\\fldrslt"};
    QTest::newRow("words of a field's group outside its result")
        << QByteArray("{\\rtf1 a{\\field\\flddirty\\paperw11906\\sect\\keepn{\\*\\fldinst PAGE}{\\fldrslt 1}} b}")
        << QString("a1 b") << QByteArrayList{"{\\field\\flddirty\\paperw11906\\sect\\keepn{\\*\\fldinst PAGE}{\\fldrslt"};
    // The control byte between the kept words is dropped, and the two words are written together
    // before " b".
    QTest::newRow("control characters between kept words")
        << QByteArray("{\\rtf1 a\\paperh16838 \x01\\aftnnrlc b}") << QString("ab")
        << QByteArrayList{"a\\paperh16838\\aftnnrlc b"};
    // Table cells become paragraphs in Text, starting with an empty one, and the \aenddoc after
    // "a" stays at its place before \cell.
    QTest::newRow("words kept at the end of a table cell")
        << QByteArray("{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\aenddoc\\cell b\\cell\\row\\pard fin\\par}")
        << QString("\r\na\r\nb\r\nfin") << QByteArrayList{"a\\aenddoc\\cell"};
    QTest::newRow("font words inside a list level's text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Tahoma;}}{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                      "\\levelstartat1{\\leveltext\\levelten\\hich\\af0\\loch\\f0\\'02.\\'09;}{\\levelnumbers\\'01;}}"
                      "\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}}\\pard\\ls1 un\\par}")
        << QString("un") << QByteArrayList{"\\loch\\f", "\\'02.\\'09;}"};
    // In a kept group, a backslash before a byte at or above 0x80, or before a control byte, is
    // dropped with that byte, leaving " x\ab y", so every saved byte stays 7-bit.
    QTest::newRow("backslash before a byte above ASCII in a kept group")
        << QByteArray("{\\rtf1 a{\\*\\inconnu \\\xff\\\x01 x\\ab\\\x90y}b}") << QString("ab")
        << QByteArrayList{"{\\*\\inconnu  x\\ab y}"};
    // Only the header's font table counts: \f1 keeps meaning Georgia for the text after it,
    // although a kept group and a nested rtf group both redefine \f1 as Symbol.
    QTest::newRow("a font table in the text or in a kept group redefines nothing")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Georgia;}}\\f1 a{\\*\\inconnu{\\fonttbl{\\f1\\fcharset2 Symbol;}}}"
                      "b{\\rtf0{\\fonttbl{\\f1\\fcharset2 Symbol;}}c}d}")
        << QString("abcd") << QByteArrayList{"Georgia;}}"};
    QTest::newRow("a code page word in a kept group changes nothing")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\*\\listtable{\\list{\\ansicpg10000}\\listid5}}a\\'ae}")
        << QString::fromUtf8("a®") << QByteArrayList{"a\\'ae"};
    QTest::newRow("kept group in a code page of its own")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\uc2 a{\\*\\inconnu \\u915\\'81\\'82}b}") << QString("ab")
        << QByteArrayList{"{\\*\\inconnu\\uc2\\u915\\'81\\'82}"};
}

void TestRtfKept::keptThroughSave()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, saved);

    TRichEdit e;
    e.LoadFromStream(rtf);
    QCOMPARE(e.Text(), text);
    const QByteArray first = e.SaveToStream();
    for (const QByteArray &part : saved)
        QVERIFY2(first.contains(part), first.constData());
    // Every byte of a save must be below 0x80, so any character outside ASCII has to be written
    // with an escape.
    QVERIFY2(std::all_of(first.cbegin(), first.cend(), [](char c) { return uchar(c) < 0x80; }), "not 7-bit");

    TRichEdit back;
    back.LoadFromStream(first);
    QCOMPARE(back.Text(), text);
    // The same objects, not only the same bytes.
    QCOMPARE(back.document()->toRawText().count(QChar::ObjectReplacementCharacter),
             e.document()->toRawText().count(QChar::ObjectReplacementCharacter));
    // The second save must equal the first byte for byte.
    QCOMPARE(back.SaveToStream(), first);
}

// The href comes from the HYPERLINK instruction, quoted or not, with switches around the address
// skipped; \l turns the address into an anchor, "#" plus its name, and an instruction other than
// HYPERLINK gives no link.
void TestRtfKept::links_data()
{
    QTest::addColumn<QByteArray>("instruction");
    QTest::addColumn<QString>("href");

    QTest::newRow("quoted") << QByteArray("HYPERLINK \"https://exemple.fr/a?b=1\"") << "https://exemple.fr/a?b=1";
    QTest::newRow("unquoted") << QByteArray("HYPERLINK https://exemple.fr") << "https://exemple.fr";
    QTest::newRow("mailto") << QByteArray(" HYPERLINK \"mailto:contact@exemple.fr\" ") << "mailto:contact@exemple.fr";
    QTest::newRow("anchor only") << QByteArray("HYPERLINK \\\\l \"conditions\"") << "#conditions";
    QTest::newRow("switches around the address")
        << QByteArray("HYPERLINK \\\\o \"Aide\" \"https://exemple.fr\" \\\\t \"_blank\"") << "https://exemple.fr";
    QTest::newRow("not a link") << QByteArray("DATE") << "";
}

void TestRtfKept::links()
{
    QFETCH(QByteArray, instruction);
    QFETCH(QString, href);

    // The result has its own underline and blue (index 1, 0 0 255), and the link's format must be
    // exactly that.
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}Voir {\\field{\\*\\fldinst " + instruction
        + "}{\\fldrslt{\\ul\\cf1 le site}}} ici}";
    TRichEdit e;
    e.LoadFromStream(rtf);
    QCOMPARE(e.Text(), QString("Voir le site ici"));
    const QTextCharFormat f = formatAt(e.document(), positionOf(e, "site"));
    QCOMPARE(f.isAnchor(), !href.isEmpty());
    QCOMPARE(f.anchorHref(), href);
    QCOMPARE(f.foreground().color(), QColor(0, 0, 255)); // the result's own format
    QVERIFY(f.fontUnderline());
    // The anchor ends with the field, so "ici" after it is no link.
    QVERIFY(!formatAt(e.document(), positionOf(e, "ici")).isAnchor());

    const QByteArray saved = e.SaveToStream();
    QVERIFY2(saved.contains("{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt"), saved.constData());
    // The instruction is written back byte for byte, and saving that save again gives the same
    // bytes.
    QCOMPARE(save(saved), saved);
}

// Each row: a template, the text whose first character is checked, what the
// editor shows for it, and the words its save holds.
void TestRtfKept::characterKinds_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArrayList>("saved");

    // Entry 1 is yellow (255 255 0) and entry 2 green (0 128 0); a save numbers colours by its own
    // table, so yellow read as index 1 is saved as 2 in the highlight and background rows.
    const QByteArray colors = "{\\colortbl;\\red255\\green255\\blue0;\\red0\\green128\\blue0;}";
    QTest::newRow("highlight") << "{\\rtf1" + colors + " a{\\highlight1 jaune}b}" << "jaune" << "bg #ffff00"
                               << QByteArrayList{"\\highlight2 jaune"};
    QTest::newRow("shading") << "{\\rtf1" + colors + " a{\\chcbpat2 vert}b}" << "vert" << "bg #008000"
                             << QByteArrayList{"\\red0\\green128\\blue0;}", "\\chcbpat2 vert\\chcbpat0 b"};
    QTest::newRow("old background") << "{\\rtf1" + colors + " a{\\cb1 fond}b}" << "fond" << "bg #ffff00"
                                    << QByteArrayList{"\\cb2 fond"};
    QTest::newRow("raised") << QByteArray("{\\rtf1\\fs24 m{\\up6 2}}") << "2" << "raise 25" << QByteArrayList{"\\up6 2"};
    QTest::newRow("lowered") << QByteArray("{\\rtf1\\fs24 H{\\dn4 2}O}") << "2" << "raise -16.6667"
                             << QByteArrayList{"H{\\dn4 2}O"};
    QTest::newRow("raised with its size") << QByteArray("{\\rtf1\\fs24 2{\\*\\updnprop8000}\\up7 e\\up0  trimestre}")
                                          << "e" << "raise 29.1667" << QByteArrayList{"2{{\\*\\updnprop8000}\\up7 e} trimestre"};
    // \super0 and \sub0 end the raised run, the next character is plain, and both are written back
    // as \nosupersub.
    QTest::newRow("superscript off") << QByteArray("{\\rtf1 10\\super 3\\super0  fois}") << " fois" << "plain"
                                     << QByteArrayList{"\\super 3\\nosupersub  fois"};
    QTest::newRow("subscript off") << QByteArray("{\\rtf1 H\\sub 2\\sub0 O}") << "O" << "plain"
                                   << QByteArrayList{"\\sub 2\\nosupersub O"};
    // "caps 1" and "caps 3" are QFont::AllUppercase and QFont::SmallCaps.
    QTest::newRow("capitals") << QByteArray("{\\rtf1 {\\caps nom} x}") << "nom" << "caps 1" << QByteArrayList{"{\\caps nom} x"};
    QTest::newRow("small capitals") << QByteArray("{\\rtf1 {\\scaps nom} x}") << "nom" << "caps 3"
                                    << QByteArrayList{"{\\scaps nom} x"};
    QTest::newRow("double underline") << QByteArray("{\\rtf1 {\\uldb a} b}") << "a" << "plain"
                                      << QByteArrayList{"\\uldb", "a\\ulnone  b"};
    QTest::newRow("dotted underline") << QByteArray("{\\rtf1 {\\uld a} b}") << "a" << "ul 3" << QByteArrayList{"\\uld", "a\\ulnone  b"};
    QTest::newRow("wave underline") << QByteArray("{\\rtf1 {\\ulwave a} b}") << "a" << "ul 6" << QByteArrayList{"\\ulwave", "a\\ulnone  b"};
    QTest::newRow("underline colour") << "{\\rtf1" + colors + " {\\ul\\ulc2 a} b}" << "a" << "ulc #008000"
                                      << QByteArrayList{"\\ulc2 a\\ulnone\\ulc0  b"};
    QTest::newRow("double strike") << QByteArray("{\\rtf1 {\\striked1 a} b}") << "a" << "strike"
                                   << QByteArrayList{"\\striked1", "a\\striked0  b"};
}

void TestRtfKept::characterKinds()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, at);
    QFETCH(QString, shown);
    QFETCH(QByteArrayList, saved);

    TRichEdit e;
    e.LoadFromStream(rtf);
    // seen lists only what differs from a plain character, in a fixed order, so a row's expected
    // string names exactly the attributes shown.
    const QTextCharFormat f = formatAt(e.document(), positionOf(e, at));
    QStringList seen;
    if (f.background().style() != Qt::NoBrush)
        seen << "bg " + f.background().color().name();
    if (f.baselineOffset() != 0)
        seen << QStringLiteral("raise %1").arg(f.baselineOffset());
    if (f.fontCapitalization() != QFont::MixedCase)
        seen << QStringLiteral("caps %1").arg(int(f.fontCapitalization()));
    if (f.underlineStyle() > QTextCharFormat::SingleUnderline)
        seen << QStringLiteral("ul %1").arg(int(f.underlineStyle()));
    if (f.hasProperty(QTextFormat::TextUnderlineColor))
        seen << "ulc " + f.underlineColor().name();
    if (f.fontStrikeOut())
        seen << "strike";
    if (f.verticalAlignment() != QTextCharFormat::AlignNormal)
        seen << QStringLiteral("valign %1").arg(int(f.verticalAlignment()));
    QCOMPARE(seen.isEmpty() ? QStringLiteral("plain") : seen.join(' '), shown);

    const QByteArray first = e.SaveToStream();
    for (const QByteArray &part : saved)
        QVERIFY2(first.contains(part), first.constData());
    QCOMPARE(save(first), first);
}

// A template's own parts (style sheet, headers) stay with the document when
// it is opened, and at their place when it is added to another message.
void TestRtfKept::documentPartsStayWithTheDocument()
{
    // Opened alone, the header is kept in a property of the root frame rather than in the text.
    const QByteArray snippet = "{\\rtf1{\\header\\pard Soci\\'e9t\\'e9\\par}\\pard Signature}";
    TRichEdit whole;
    whole.LoadFromStream(snippet);
    QVERIFY(whole.document()->rootFrame()->frameFormat().property(Rtf::kDocumentKeptProperty).toByteArray()
                .contains("{\\header"));

    // Streamed into a message at a new empty paragraph, the snippet adds only "Signature" to Text;
    // the save keeps the message's header and writes the snippet's header after "Bonjour", where
    // it was inserted.
    TRichEdit message;
    message.LoadFromStream("{\\rtf1{\\header\\pard Cabinet\\par}\\pard Bonjour\\par}");
    QTextCursor end(message.document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    message.setTextCursor(end);
    QVERIFY(message.StreamIn(snippet));
    QCOMPARE(message.Text(), QString("Bonjour\r\nSignature"));
    const QByteArray saved = message.SaveToStream();
    QVERIFY2(saved.contains("{\\header\\pard Cabinet\\par}"), saved.constData());
    const qsizetype second = saved.indexOf("{\\header\\pard Soci\\'e9t\\'e9\\par}");
    QVERIFY2(second > saved.indexOf("Bonjour"), saved.constData());
    QCOMPARE(save(saved), saved);
}

// Kept RTF names fonts and colours by what they are: moved into a document
// whose tables differ, it still means the same font and colour.
void TestRtfKept::keptRtfMovesBetweenDocuments()
{
    // The snippet's fonts and colours clash with the message's: its \f7, \cf1 and \cf2 stand for
    // other entries, or none, in the message's tables.
    TRichEdit message;
    message.LoadFromStream("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Georgia;}}{\\colortbl;\\red1\\green2\\blue3;}"
                           "\\f1\\cf1 Bonjour\\par}");
    QTextCursor end(message.document());
    end.movePosition(QTextCursor::End);
    message.setTextCursor(end);
    QVERIFY(message.StreamIn("{\\rtf1{\\fonttbl{\\f0 Verdana;}{\\f7 Comic Sans MS;}}"
                             "{\\colortbl;\\red200\\green0\\blue0;\\red9\\green9\\blue9;}"
                             "A{\\v\\f7\\cf2 cach\\'e9}{\\*\\inconnu\\f7\\cf1 x}B}"));
    const QByteArray saved = message.SaveToStream();

    // Finds " name;}" in the saved font table and reads the number after the nearest "{\f" before
    // it, up to the next backslash: "{\f2\fnil\fcharset0 Comic Sans MS;}" gives 2.
    const auto fontNumber = [&](const char *name) {
        const qsizetype at = saved.indexOf(QByteArray(" ") + name + ";}");
        const qsizetype f = saved.lastIndexOf("{\\f", at);
        return saved.mid(f + 3, saved.indexOf('\\', f + 3) - f - 3).toInt();
    };
    const int comic = fontNumber("Comic Sans MS");
    QVERIFY2(comic > 0, saved.constData());
    // The kept group must be rewritten with the number Comic Sans MS got in the message's table.
    QVERIFY2(saved.contains("{\\*\\inconnu\\f" + QByteArray::number(comic) + "\\cf"), saved.constData());
    // The hidden run's own format comes with it.
    QVERIFY2(saved.contains("\\f" + QByteArray::number(comic)), saved.constData());
    // Both of the snippet's colours must be in the saved table, found by their values rather than
    // their old numbers.
    QVERIFY2(saved.contains("\\red9\\green9\\blue9;") && saved.contains("\\red200\\green0\\blue0;"), saved.constData());
    QCOMPARE(save(saved), saved);
}

// A footnote's mark shows its number where it stands; it takes room, the
// footnote's own text does not.
void TestRtfKept::footnoteMarkIsShown()
{
    // Two footnotes: each mark shows its running number, 1 then 2, and each footnote body shows an
    // empty string.
    TRichEdit e;
    e.LoadFromStream("{\\rtf1 a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} note}b{\\super\\chftn}"
                     "{\\footnote\\pard{\\super\\chftn} autre}}");
    QStringList shown;
    // Only the first block is walked, since all four kept objects sit in the one paragraph.
    for (auto it = e.document()->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (Rtf::IsKeptObject(f))
            shown << f.stringProperty(Rtf::kKeptShownProperty);
    }
    QCOMPARE(shown, QStringList({"1", "", "2", ""}));
}

QTEST_MAIN(TestRtfKept)
#include "tst_rtf_kept.moc"
