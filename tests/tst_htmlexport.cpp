// The e-mail HTML document written from the editor's content.
#include "lib/HtmlExport.h"
#include "lib/MailClipboard.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Lists.h"
#include "platform/rtf/Pictures.h"
#include "ui/MessageEditors.h"

#include <QDir>
#include <QProcess>
#include <QTextTable>
#include <QUrl>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <functional>

using Build = std::function<void(QTextCursor &)>;
// Declared as a metatype so QFETCH can carry each row's building lambda.
Q_DECLARE_METATYPE(Build)

namespace {

// Expected paragraph openings, one per alignment the exporter writes, plus the list item opening.
const QString P_LEFT = QStringLiteral("<P STYLE=\"text-align: left;\">");
const QString P_CENTER = QStringLiteral("<P STYLE=\"text-align: center;\">");
const QString P_RIGHT = QStringLiteral("<P STYLE=\"text-align: right;\">");
const QString LI_LEFT = QStringLiteral("<LI STYLE=\"text-align: left;\">");
// The span of the default format: black, 8pt, Tahoma, the same values defaultFormat() sets.
const QString SPAN = QStringLiteral("<SPAN style=\"color: #000000; font-size: 8pt; font-family: Tahoma;\">");
const QString END = QStringLiteral("</SPAN>");

// Six lines, the last empty, open every document; FOOTER is an empty line then the two closing
// tags.
const QStringList HEADER = {
    QStringLiteral("<HTML>"), QStringLiteral("  <HEAD>"), QStringLiteral("    <TITLE></TITLE>"),
    QStringLiteral("  </HEAD>"), QStringLiteral("  <BODY>"), QString(),
};
const QStringList FOOTER = {QString(), QStringLiteral("  </BODY>"), QStringLiteral("</HTML>")};

// Passed to the exporter as its default, so properties a run leaves unset resolve to these values.
QTextCharFormat defaultFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Tahoma")});
    f.setFontPointSize(8);
    f.setForeground(QColor(0, 0, 0));
    return f;
}

// Starts from the default so each row's run differs from SPAN only in the property under test.
QTextCharFormat format(std::function<void(QTextCharFormat &)> change)
{
    QTextCharFormat f = defaultFormat();
    change(f);
    return f;
}

void align(QTextCursor &c, Qt::Alignment a)
{
    QTextBlockFormat bf = c.blockFormat();
    bf.setAlignment(a);
    c.setBlockFormat(bf);
}

// Three cases: a block already in a list is added to it again; a block after a bulleted block
// joins that list, so consecutive bullets form one list; otherwise a new disc list is created.
void bullet(QTextCursor &c)
{
    if (c.currentList()) {
        c.currentList()->add(c.block());
        return;
    }
    // Join the list of the paragraph before, as the editor does.
    const QTextBlock previous = c.block().previous();
    if (previous.isValid() && previous.textList()) {
        previous.textList()->add(c.block());
        return;
    }
    c.createList(QTextListFormat::ListDisc);
}

void text(QTextCursor &c, const QString &s)
{
    // Every run carries the default font, size and colour explicitly.
    c.insertText(s, defaultFormat());
}

// A new paragraph with neither alignment nor bullet of its own.
void paragraph(QTextCursor &c)
{
    // The char format given here becomes the new block's starting format.
    c.insertBlock(QTextBlockFormat(), defaultFormat());
}

} // namespace

class TestHtmlExport : public QObject {
    Q_OBJECT
private slots:
    void document_data();
    void document();
    void escapeChar_data();
    void escapeChar();
    void everyNamedEntity();
    void editorIsLeftAsItWas();
    void exportToolPrintsTheDocument();
    void pictureTravelsWithTheMessage();
    void mailOfRealTemplates_data();
    void mailOfRealTemplates();
    void tablesListsAndSpacing();
    void plainFormatsGiveTheDocumentAsBefore_data();
    void plainFormatsGiveTheDocumentAsBefore();
};

void TestHtmlExport::document_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QStringList>("body"); // the lines between header and footer

    // Even an empty editor gives one left paragraph with the default span opened and closed.
    QTest::newRow("empty editor") << Build([](QTextCursor &) {}) << QStringList{P_LEFT, SPAN, END, "</P>"};

    // Of a run of spaces the first stays plain and each further one becomes &nbsp;, so a mail
    // reader cannot collapse them; a second paragraph with the same alignment is a "<BR>" at the
    // start of a new line.
    QTest::newRow("two spaces") << Build([](QTextCursor &c) { text(c, "a  b"); })
                                << QStringList{P_LEFT, SPAN, "a &nbsp;b", END, "</P>"};
    QTest::newRow("three spaces, spaces on separate lines")
        << Build([](QTextCursor &c) { text(c, " a   b "); paragraph(c); text(c, " c"); })
        << QStringList{P_LEFT, SPAN, " a &nbsp;&nbsp;b ", "<BR> c", END, "</P>"};
    QTest::newRow("what the editor keeps unseen is left out, but for a footnote's mark")
        << Build([](QTextCursor &c) {
               // The hidden \v run and the footnote's text are dropped while its mark stays as
               // <SUP>1</SUP>; runs read without \fs come out at 12pt, so the default span is
               // closed at once and each run opens its own.
               Rtf::Read("{\\rtf1 Bonjour{\\v note interne}{\\super\\chftn}{\\footnote source} Madame}", c,
                         QTextCharFormat());
           })
        << QStringList{P_LEFT, SPAN,
                       "</SPAN><SPAN style=\"color: #000000; font-size: 12pt; font-family: Tahoma;\">Bonjour</SPAN>"
                       "<SPAN style=\"color: #000000; font-size: 12pt; font-family: Tahoma;\"><SUP>1</SUP></SPAN>"
                       "<SPAN style=\"color: #000000; font-size: 12pt; font-family: Tahoma;\"> Madame",
                       END, "</P>"};
    // Links (web and mail only), raised and lowered text, highlight and capitals, where a run has them.
    QTest::newRow("links, raised text, highlight, capitals")
        << Build([](QTextCursor &c) {
               // Quotes and & in the href are written as %22 and &amp;; the javascript: link is
               // written as plain text without <A>.
               c.insertText("a", format([](QTextCharFormat &f) {
                                 f.setAnchor(true);
                                 f.setAnchorHref(QStringLiteral("https://exemple.fr/a?b=1&c=\"x\""));
                             }));
               c.insertText("b", format([](QTextCharFormat &f) {
                                 f.setAnchor(true);
                                 f.setAnchorHref(QStringLiteral("javascript:alert(1)"));
                             }));
               c.insertText("2", format([](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
               // A negative baseline offset is written as <SUB>, like a subscript alignment.
               c.insertText("3", format([](QTextCharFormat &f) { f.setBaselineOffset(-20); }));
               c.insertText("j", format([](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); }));
               c.insertText("k", format([](QTextCharFormat &f) { f.setFontCapitalization(QFont::SmallCaps); }));
           })
        << QStringList{P_LEFT, SPAN,
                       END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: Tahoma;\">"
                             "<A HREF=\"https://exemple.fr/a?b=1&amp;c=%22x%22\">a</A>" + END + SPAN + "b"
                           + END + SPAN + "<SUP>2</SUP>" + END + SPAN + "<SUB>3</SUB>" + END
                           + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: Tahoma; background-color: #FFFF00;\">j"
                           + END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: Tahoma; font-variant: small-caps;\">k",
                       END, "</P>"};
    // Apostrophe, accented letters, angle brackets and the euro sign are each written as named
    // entities.
    QTest::newRow("escaping") << Build([](QTextCursor &c) { text(c, QStringLiteral("l'été <10 €>")); })
                              << QStringList{P_LEFT, SPAN, "l&apos;&eacute;t&eacute; &lt;10 &euro;&gt;", END, "</P>"};
    // The non-breaking space becomes &nbsp;, the tab sits in a white-space: pre span, and ő, which
    // has no entity name, is written as the character itself.
    QTest::newRow("non-breaking space, a tab keeping its width, character without entity")
        << Build([](QTextCursor &c) { text(c, QStringLiteral("a\u00A0:\tő_9")); })
        << QStringList{P_LEFT, SPAN, QStringLiteral("a&nbsp;:<SPAN style=\"white-space: pre;\">\t</SPAN>ő_9"), END, "</P>"};

    // Entering a list closes the opening paragraph and opens <LI>; each further item starts on a
    // "<BR>" line.
    QTest::newRow("two bulleted lines")
        << Build([](QTextCursor &c) { text(c, "un"); bullet(c); paragraph(c); bullet(c); text(c, "deux"); })
        << QStringList{P_LEFT, SPAN, END + "</P>" + LI_LEFT + SPAN + "un",
                       "<BR>" + END + "</LI>" + LI_LEFT + SPAN + "deux", END, "</LI>"};
    // A soft line break inside a bulleted paragraph gives a second list item.
    QTest::newRow("bulleted paragraph with a soft line break")
        << Build([](QTextCursor &c) { text(c, QStringLiteral("a\u2028b")); bullet(c); })
        << QStringList{P_LEFT, SPAN, END + "</P>" + LI_LEFT + SPAN + "a",
                       "<BR>" + END + "</LI>" + LI_LEFT + SPAN + "b", END, "</LI>"};
    // The first paragraph after the list goes back to a left <P>.
    QTest::newRow("bullets end in a left paragraph")
        << Build([](QTextCursor &c) { text(c, "un"); bullet(c); paragraph(c); text(c, "fin"); })
        << QStringList{P_LEFT, SPAN, END + "</P>" + LI_LEFT + SPAN + "un",
                       "<BR>" + END + "</LI>" + P_LEFT + SPAN + "fin", END, "</P>"};

    QTest::newRow("left then centred")
        << Build([](QTextCursor &c) { text(c, "un"); paragraph(c); align(c, Qt::AlignHCenter); text(c, "deux"); })
        << QStringList{P_LEFT, SPAN, "un", "<BR>" + END + "</P>" + P_CENTER + SPAN + "deux", END, "</P>"};
    // AlignRight with AlignAbsolute is written as right, and justified text as left.
    QTest::newRow("right, then justified written as left")
        << Build([](QTextCursor &c) {
               align(c, Qt::AlignRight | Qt::AlignAbsolute);
               text(c, "un");
               paragraph(c);
               align(c, Qt::AlignJustify);
               text(c, "deux");
           })
        << QStringList{P_LEFT, SPAN, END + "</P>" + P_RIGHT + SPAN + "un",
                       "<BR>" + END + "</P>" + P_LEFT + SPAN + "deux", END, "</P>"};
    // Justified is written as left, the same as the opening paragraph, so no new <P> is needed.
    QTest::newRow("justified first paragraph needs no new paragraph")
        << Build([](QTextCursor &c) { align(c, Qt::AlignJustify); text(c, "un"); })
        << QStringList{P_LEFT, SPAN, "un", END, "</P>"};
    // Each empty paragraph is one "<BR>" line, including the trailing one.
    QTest::newRow("same alignment: one paragraph, empty lines kept")
        << Build([](QTextCursor &c) { text(c, "un"); paragraph(c); paragraph(c); text(c, "deux"); paragraph(c); })
        << QStringList{P_LEFT, SPAN, "un", "<BR>", "<BR>deux", "<BR>", END, "</P>"};
    // U+2028 and the vertical tab (U+000B) each cut a line like a paragraph break.
    QTest::newRow("soft line break and vertical tab cut lines")
        << Build([](QTextCursor &c) { text(c, QStringLiteral("a\u2028\u2028b\u000Bc")); })
        << QStringList{P_LEFT, SPAN, "a", "<BR>", "<BR>b", "<BR>c", END, "</P>"};

    const QString bold = QStringLiteral("<B>");
    QTest::newRow("bold and underlined run")
        << Build([](QTextCursor &c) {
               text(c, "x");
               c.insertText("gras", format([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); f.setFontUnderline(true); }));
               text(c, "y");
           })
        << QStringList{P_LEFT, SPAN, "x" + END + SPAN + "<B><U>gras</U></B></SPAN>" + SPAN + "y", END, "</P>"};
    // Styles open in the order B, I, STRIKE, U and close in reverse before the span closes.
    QTest::newRow("all four styles in order")
        << Build([](QTextCursor &c) {
               c.insertText("x", format([](QTextCharFormat &f) {
                                f.setFontWeight(QFont::Bold);
                                f.setFontItalic(true);
                                f.setFontStrikeOut(true);
                                f.setFontUnderline(true);
                            }));
           })
        << QStringList{P_LEFT, SPAN, END + SPAN + "<B><I><STRIKE><U>x", "</U></STRIKE></I></B></SPAN>", "</P>"};
    // The colour is written as upper-case hex and the 12.4 size as 12pt; a plain face name is
    // written unquoted.
    QTest::newRow("colour, size and face")
        << Build([](QTextCursor &c) {
               c.insertText("rouge", format([](QTextCharFormat &f) {
                                f.setForeground(QColor(0xc0, 0x1a, 0xff));
                                f.setFontPointSize(12.4);
                                f.setFontFamilies({QStringLiteral("Times New Roman")});
                            }));
           })
        << QStringList{P_LEFT, SPAN,
                       END + "<SPAN style=\"color: #C01AFF; font-size: 12pt; font-family: Times New Roman;\">rouge",
                       END, "</P>"};
    // An empty QTextCharFormat takes every property from the default, so the run stays in the
    // opening span.
    QTest::newRow("unset properties come from the default format")
        << Build([](QTextCursor &c) { c.insertText("a", QTextCharFormat()); })
        << QStringList{P_LEFT, SPAN, "a", END, "</P>"};
    // The face is wrapped in single quotes written as &apos;, with the " and > inside escaped, so
    // it cannot end the attribute.
    QTest::newRow("a quote in a face name stays inside the attribute")
        << Build([](QTextCursor &c) {
               c.insertText("a", format([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("F\">x")}); }));
           })
        << QStringList{P_LEFT, SPAN,
                       END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: &apos;F&quot;&gt;x&apos;;\">a", END,
                       "</P>"};
    // A face name that would be read as more CSS is one quoted name.
    QTest::newRow("a face name is no CSS")
        << Build([](QTextCursor &c) {
               c.insertText("a", format([](QTextCharFormat &f) {
                                 f.setFontFamilies({QStringLiteral("Arial; color: #ffffff; font-size: 1pt")});
                             }));
               c.insertText("b", format([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("O'Neil\\ 2")}); }));
               c.insertText("c", format([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("3 Fonts")}); }));
           })
        << QStringList{P_LEFT, SPAN,
                       END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: &apos;Arial; color: #ffffff; "
                             "font-size: 1pt&apos;;\">a"
                           + END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: &apos;O\\&apos;Neil\\\\ 2&apos;;\">b"
                           + END + "<SPAN style=\"color: #000000; font-size: 8pt; font-family: &apos;3 Fonts&apos;;\">c",
                       END, "</P>"};
    // A paragraph change opens the new span with the format of the line's first run, so <B>
    // follows directly without an extra END and SPAN.
    QTest::newRow("centred line opens with the format at its start")
        << Build([](QTextCursor &c) {
               text(c, "un");
               paragraph(c);
               align(c, Qt::AlignHCenter);
               c.insertText("gras", format([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); }));
           })
        << QStringList{P_LEFT, SPAN, "un", "<BR>" + END + "</P>" + P_CENTER + SPAN + bold + "gras", "</B>" + END, "</P>"};
}

// The document is built fresh for each row; header, footer and body are compared apart so a
// failure names the part that differs.
void TestHtmlExport::document()
{
    QFETCH(Build, build);
    QFETCH(QStringList, body);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    build(cursor);

    const QStringList lines = RichTextToHtmlLines(doc, defaultFormat());
    QCOMPARE(lines.mid(0, HEADER.size()), HEADER);
    QCOMPARE(lines.mid(lines.size() - FOOTER.size()), FOOTER);
    QCOMPARE(lines.mid(HEADER.size(), lines.size() - HEADER.size() - FOOTER.size()), body);
}

// Plain ASCII letters, digits, underscore, space and hyphen stay as they are; each other row
// expects a named entity, except the last, whose character has no name and is expected as itself,
// written in UTF-8.
void TestHtmlExport::escapeChar_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("written");
    const struct {
        const char *name;
        char16_t c;
        const char *out;
    } rows[] = {
        {"letter", u'Z', "Z"},          {"digit", u'7', "7"},
        {"underscore", u'_', "_"},      {"space", u' ', " "},
        {"hyphen", u'-', "-"},          {"apostrophe", u'\'', "&apos;"},
        {"quote", u'"', "&quot;"},      {"ampersand", u'&', "&amp;"},
        {"less", u'<', "&lt;"},         {"non-breaking space", 0x00A0, "&nbsp;"},
        {"c cedilla", 0x00E7, "&ccedil;"}, {"y umlaut", 0x00FF, "&yuml;"},
        {"oe ligature", 0x0153, "&oelig;"}, {"Y umlaut", 0x0178, "&Yuml;"},
        {"right quote", 0x2019, "&rsquo;"}, {"euro", 0x20AC, "&euro;"},
        {"alpha", 0x03B1, "&alpha;"},   {"diamond", 0x2666, "&diams;"},
        {"o double acute", 0x0151, "\xC5\x91"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString(QChar(r.c)) << QString::fromUtf8(r.out);
}

void TestHtmlExport::escapeChar()
{
    QFETCH(QString, character);
    QFETCH(QString, written);
    // Only the first character of each row is escaped.
    QCOMPARE(HtmlEscapeChar(character.at(0)), written);
}

void TestHtmlExport::everyNamedEntity()
{
    // 252 named entities of HTML 4.01, plus the apostrophe.
    int named = 0;
    // The counter is an int so the loop can pass 0xFFFF and stop; a 16-bit counter would wrap to
    // 0.
    for (int u = 0; u <= 0xFFFF; ++u)
        named += HtmlEntityName(QChar(u)).isEmpty() ? 0 : 1;
    QCOMPARE(named, 253);
    QCOMPARE(HtmlEntityName(QChar(0x2660)), QStringLiteral("spades"));
    QCOMPARE(HtmlEntityName(QChar(0x0192)), QStringLiteral("fnof"));
}

// Converting from the editor must not change its content or modified flag nor emit any of the four
// watched signals.
void TestHtmlExport::editorIsLeftAsItWas()
{
    TRichEdit editor;
    editor.SetText(QStringLiteral("premier\r\nsecond"));
    QTextCursor bold(editor.document());
    bold.setPosition(2);
    // Positions 2 to 5 of "premier" hold "emi", the run expected inside <B> in the output.
    bold.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(f);
    editor.SetSelStart(3);
    editor.SetSelLength(4);
    editor.document()->setModified(false);
    const QString before = editor.document()->toHtml();

    QSignalSpy textChanged(&editor, &QTextEdit::textChanged);
    QSignalSpy cursorMoved(&editor, &QTextEdit::cursorPositionChanged);
    QSignalSpy selection(&editor, &QTextEdit::selectionChanged);
    QSignalSpy contents(editor.document(), &QTextDocument::contentsChange);

    TJvRichEditToHtml converter;
    converter.Title = QStringLiteral("titre");
    // The list starts with a stale line to show that conversion replaces the lines instead of
    // appending to them.
    QStringList lines{QStringLiteral("ancienne ligne")};
    converter.ConvertToHtmlStrings(&editor, lines);

    // Index 2 is the title line of the header, here filled from converter.Title.
    QCOMPARE(lines.at(2), QStringLiteral("    <TITLE>titre</TITLE>"));
    QVERIFY(!lines.contains(QStringLiteral("ancienne ligne")));
    QVERIFY(lines.join('\n').contains(QStringLiteral("<B>emi</B>")));
    QCOMPARE(editor.document()->toHtml(), before);
    QVERIFY(!editor.document()->isModified());
    QCOMPARE(textChanged.count() + cursorMoved.count() + selection.count() + contents.count(), 0);
    QCOMPARE(editor.SelLength(), 0);
    QCOMPARE(editor.SelStart(), editor.document()->characterCount() - 1);
}

void TestHtmlExport::exportToolPrintsTheDocument()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("message.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two spaces and a CRLF exercise the &nbsp; and <BR> rules through the tool's own loading
    // path.
    file.write(QStringLiteral("l'été  x\r\nfin").toUtf8());
    file.close();

    TRichEdit editor; // as the window sets up its editor
    SetUpMessageEditor(&editor);
    editor.LoadFromFile(path);
    const QString document =
        RichTextToHtmlLines(*editor.document(), editor.DefaultCharFormat()).join(QStringLiteral("\r\n"));
    const auto run = [&](const char *option) {
        QProcess tool;
        tool.start(QStringLiteral(CAUSELIN_EXPORT_TOOL), {QLatin1String(option), path});
        // A tool that fails to finish or exits non-zero yields "failed", so the comparisons show a
        // mismatch instead of an empty output.
        return tool.waitForFinished() && tool.exitCode() == 0 ? tool.readAllStandardOutput() : QByteArray("failed");
    };
    // The document the window keeps, and what Copier puts on the clipboard.
    const QByteArray out = run("--document");
    QCOMPARE(out, document.toUtf8());
    // The document's lines are joined with CRLF, so the second paragraph appears as "\r\n<BR>fin".
    QVERIFY(out.contains("l&apos;&eacute;t&eacute; &nbsp;x\r\n<BR>fin"));
    QCOMPARE(run("--html"), MailClipboardHtml(document).toUtf8());
    // The plain form gives the text back with \n line ends and the two spaces kept.
    QCOMPARE(run("--plain"), QStringLiteral("l'été  x\nfin").toUtf8());
}

// A picture goes into the e-mail inline, with its own bytes, at the size the
// editor shows it, between the words around it.
void TestHtmlExport::pictureTravelsWithTheMessage()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 90, 200));
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Logo "));
    Rtf::InsertPicture(c, image);
    c.insertText(QStringLiteral(" fin"));
    QTextCursor at(&doc);
    // charFormat() reports the character before the cursor: "Logo " fills positions 0 to 4, so
    // position 6 reads the picture at position 5.
    at.setPosition(6);
    const QByteArray png = at.charFormat().property(Rtf::kPictureDataProperty).toByteArray();
    // The picture's bytes are kept in the format as PNG.
    QVERIFY(png.startsWith("\x89PNG"));

    QTextCharFormat def;
    def.setFontFamilies({QStringLiteral("Tahoma")});
    def.setFontPointSize(8);
    const QString html = RichTextToHtmlLines(doc, def).join('\n');
    // The data URL carries the same bytes in base64 with the 4 x 2 size, so the e-mail shows the
    // picture as the editor does.
    const QString img = QStringLiteral("<IMG SRC=\"data:image/png;base64,%1\" WIDTH=\"4\" HEIGHT=\"2\">")
                            .arg(QString::fromLatin1(png.toBase64()));
    QVERIFY2(html.contains(QStringLiteral("Logo ") + img + QStringLiteral(" fin")), qPrintable(html));
}

// What the plain formats cannot say is added where a message has it: a
// paragraph's spacing and indents as margins, a tab keeping its width, a
// numbered item's number before its text, a table with its cells; the line
// after a table opens its own paragraph.
void TestHtmlExport::tablesListsAndSpacing()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    // Worked values, taking 20 twips per point and 96 pixels per inch: \sa120 is 6pt, 8px; \sl360
    // with \slmult1 is 360 / 240, 150%; \li720 is 48px and \fi-360 is -24px; \cellx1000 gives a
    // 67px cell, and the \clmgf/\clmrg pair from 1000 to 3000 gives one 133px cell with COLSPAN 2;
    // \clvertalc gives middle and \brdrw15 a 1px top border.
    Rtf::Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16\\pard\\sa120\\sl360\\slmult1 Un\\par\\pard\\li720\\fi-360 Deux\\tab x\\par"
              "\\pard{\\pntext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}\\fi-360\\li720 trois\\line suite\\par"
              "\\trowd\\clvertalc\\clbrdrt\\brdrs\\brdrw15\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000"
              "\\pard\\intbl a\\cell b\\cell\\cell\\row\\pard fin\\par}",
              c, QTextCharFormat());
    const QString span = QStringLiteral("<SPAN style=\"color: #000000; font-size: 8pt; font-family: Tahoma;\">");
    // Each table cell opens its own left paragraph with the default span.
    const QString cell = QStringLiteral("<P STYLE=\"text-align: left;\">") + span;
    // Only the header is cut off; comparing a prefix of the body leaves the footer out.
    const QStringList body = RichTextToHtmlLines(doc, defaultFormat()).mid(HEADER.size());
    const QStringList expected = {
        P_LEFT, SPAN,
        END + "</P><P STYLE=\"text-align: left; margin-bottom: 8px; line-height: 150%;\">" + span + "Un",
        "<BR>" + END + "</P><P STYLE=\"text-align: left; margin-left: 48px; text-indent: -24px;\">" + span
            + "Deux<SPAN style=\"white-space: pre;\">\t</SPAN>x",
        "<BR>" + END + "</P><P STYLE=\"text-align: left; margin-left: 80px; text-indent: -40px;\">" + span
            + "<SPAN style=\"display: inline-block; min-width: 40px; text-indent: 0; white-space: pre;\">3.&nbsp;</SPAN>trois",
        "<BR>suite",
        END + "</P>",
        "<TABLE CELLSPACING=\"0\" STYLE=\"border-collapse: collapse;\">",
        "<TR>",
        "<TD STYLE=\"width: 67px; vertical-align: middle; border-top: 1px solid #000000; padding: 0px 0px 0px 0px;\">",
        cell + "a",
        END + "</P>",
        "</TD>",
        "<TD COLSPAN=\"2\" STYLE=\"width: 133px; vertical-align: top; padding: 0px 0px 0px 0px;\">",
        cell + "b",
        END + "</P>",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "<P STYLE=\"text-align: left;\">" + span + "fin",
        END, "</P>",
    };
    QCOMPARE(body.mid(0, expected.size()), expected);
    // In the plain text the cells are separated by a tab and the numbered item keeps its "3."
    // before the text.
    QCOMPARE(MailPlainText(body.join(QStringLiteral("\r\n"))), QStringLiteral("Un\nDeux\tx\n3. trois\nsuite\na\tb\nfin"));

    // An item that starts with a link has its number outside the link.
    QTextDocument linked;
    QTextCursor lc(&linked);
    Rtf::Read("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}"
              "\\fi-360\\li720{\\field{\\*\\fldinst HYPERLINK \"https://exemple.fr/\"}{\\fldrslt site}} fin\\par}",
              lc, QTextCharFormat());
    const QString item = RichTextToHtmlLines(linked, defaultFormat()).join(QLatin1Char('\n'));
    // The number's span is closed before the link's span opens, so the number is not part of the
    // link.
    QVERIFY2(item.contains(QStringLiteral("1.&nbsp;</SPAN></SPAN><SPAN ")) && item.contains(QStringLiteral("<A HREF=\"https://exemple.fr/\">site")),
             qPrintable(item));
}

// Every template of tests/data/rtf/real: the e-mail holds what the editor
// shows of it (web and mail links, pictures, table cells, raised and lowered
// text, highlight, numbers, bullets only where the editor shows bullets),
// and none of what the template hides.
void TestHtmlExport::mailOfRealTemplates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("hidden"); // words of hidden runs
    // Words from runs the templates hide; a file with no entry gets an empty list from
    // QHash::value.
    const QHash<QString, QStringList> hidden = {
        {QStringLiteral("lo_note_bas_page.rtf"), {"RC-12", QStringLiteral("photos à demander"), "signataire"}},
        {QStringLiteral("mail_transfert_tableau.rtf"), {"TR-88412"}},
        {QStringLiteral("word_conditions_numerotees.rtf"), {"CGV-2024", "Ne pas mentionner"}},
    };
    const QDir dir(QStringLiteral(CAUSELIN_TEST_DATA "/rtf/real"));
    // One row for each .rtf file in the folder, in name order.
    for (const QString &f : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(f)) << dir.filePath(f) << hidden.value(f);
}

// Counts what the editor shows of a template and checks the e-mail HTML and plain text hold the
// same.
void TestHtmlExport::mailOfRealTemplates()
{
    QFETCH(QString, file);
    QFETCH(QStringList, hidden);
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.LoadFromFile(file);
    const QString document =
        RichTextToHtmlLines(*editor.document(), editor.DefaultCharFormat()).join(QStringLiteral("\r\n"));
    const QString html = MailClipboardHtml(document);
    const QString plain = MailPlainText(document);

    // What the editor shows.
    QSet<QString> links;
    QStringList raised, backgrounds, numbers;
    int pictures = 0, cells = 0, bulletLines = 0;
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        // Object replacement characters are removed so they reach neither the numbers nor the line
        // counts.
        text.remove(QChar::ObjectReplacementCharacter);
        if (const QTextList *list = b.textList()) {
            // One <LI> is expected per bulleted block plus one per soft break, newline or vertical
            // tab inside it, since each of these starts a new item.
            if (Rtf::IsBulletStyle(list->format().style()))
                bulletLines += 1 + int(std::count_if(text.cbegin(), text.cend(), [](QChar c) {
                                   return c == QChar(0x2028) || c == QLatin1Char('\n') || c == QChar(0x0B);
                               }));
            else if (!Rtf::ListItemText(b).isEmpty())
                numbers << QString(Rtf::ListItemText(b) + QLatin1Char(' ') + text.left(12).trimmed())
                               .replace(QChar(0x00A0), QLatin1Char(' '));
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            if (Rtf::IsKeptObject(c))
                continue;
            const QString scheme = QUrl(c.anchorHref()).scheme();
            // Only http, https and mailto anchors count, in fully encoded form so they compare
            // equal to the decoded hrefs.
            if (c.isAnchor() && (scheme == "http" || scheme == "https" || scheme == "mailto"))
                links << QUrl(c.anchorHref()).toString(QUrl::FullyEncoded);
            if (c.isImageFormat())
                pictures += !Rtf::PictureImage(c.toImageFormat(), QSize(8, 8)).isNull();
            else if (c.verticalAlignment() == QTextCharFormat::AlignSuperScript
                     || c.verticalAlignment() == QTextCharFormat::AlignSubScript || c.baselineOffset() != 0)
                raised << it.fragment().text();
            if (c.background().style() != Qt::NoBrush)
                backgrounds << c.background().color().name().toUpper().mid(1);
        }
    }
    for (QTextFrame *frame : editor.document()->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c)
                    cells += table->cellAt(r, c).row() == r && table->cellAt(r, c).column() == c;
        }
    }

    // What the e-mail holds.
    QSet<QString> hrefs;
    static const QRegularExpression href(QStringLiteral("<A HREF=\"([^\"]*)\">"));
    for (auto m = href.globalMatch(html); m.hasNext();)
        hrefs << QUrl::fromEncoded(MailPlainText(m.next().captured(1)).toUtf8()).toString(QUrl::FullyEncoded);
    QCOMPARE(hrefs, links);
    QCOMPARE(int(html.count(QStringLiteral("<IMG SRC=\"data:image/"))), pictures);
    QCOMPARE(int(html.count(QStringLiteral("<TD"))), cells);
    QCOMPARE(int(html.count(QStringLiteral("<LI "))), bulletLines);
    QString raisedText;
    // The back-reference pairs each SUP or SUB with its own closing tag, and the lazy match stops
    // at the first one.
    static const QRegularExpression raisedRun(QStringLiteral("<(SUP|SUB)>(.*?)</\\1>"));
    for (auto m = raisedRun.globalMatch(html); m.hasNext();)
        raisedText += MailPlainText(m.next().captured(2));
    for (const QString &r : raised)
        QVERIFY2(raisedText.contains(r.trimmed()), qPrintable(r));
    for (const QString &bg : backgrounds)
        QVERIFY2(html.contains(QStringLiteral("background-color: #") + bg), qPrintable(bg));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    for (const QString &n : numbers)
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(n); }), qPrintable(n));
    for (const QString &word : hidden) {
        // Hidden words are checked in the text of the HTML and in the plain form alike.
        QVERIFY2(!MailPlainText(html).contains(word), qPrintable(word));
        QVERIFY2(!plain.contains(word), qPrintable(word));
    }
    QVERIFY(!plain.contains(QChar::ObjectReplacementCharacter));
}

// The shipped templates hold only what the plain formats say (colours,
// sizes, faces, bold, italic, underline, strike-out, bullets, alignment):
// each gives the very document it gave before the e-mail learnt more, kept
// in tests/data/mail as written then.
void TestHtmlExport::plainFormatsGiveTheDocumentAsBefore_data()
{
    QTest::addColumn<QString>("file");
    const QDir dir(QStringLiteral(CAUSELIN_TEST_DATA "/../../examples"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // Fewer than six templates fails the data function instead of silently running fewer rows.
    QVERIFY(files.size() >= 6);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

// The document, joined with CRLF, must equal the stored file for the same base name byte for byte.
void TestHtmlExport::plainFormatsGiveTheDocumentAsBefore()
{
    QFETCH(QString, file);
    QFile before(QStringLiteral(CAUSELIN_TEST_DATA "/mail/") + QFileInfo(file).completeBaseName()
                 + QStringLiteral(".html"));
    QVERIFY(before.open(QIODevice::ReadOnly));
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.LoadFromFile(file);
    QCOMPARE(RichTextToHtmlLines(*editor.document(), editor.DefaultCharFormat()).join(QStringLiteral("\r\n")).toUtf8(),
             before.readAll());
}

QTEST_MAIN(TestHtmlExport)
#include "tst_htmlexport.moc"
