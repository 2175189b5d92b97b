// The RTF writer: the shape other word processors expect, and round trips
// of text and attributes through the writer and the reader.
#include "lib/HtmlExport.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"

#include <QFontInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

// Tests the rich-edit control's RTF output. The shape and bullets tests save a document and search
// the saved bytes for the fragments other readers need. The round-trip tests build a document,
// save it, load the bytes into a second editor, and compare the plain text and the describe()
// summary of both. Run and insertRun let data rows state formatted text compactly, and describe
// prints one line per paragraph so that comparisons ignore where a reader splits runs. Three tests
// load saved bytes again and require the next save to give the same bytes.
struct Run {
    QString text;
    QString font;
    int size;
    QColor color;
    bool bold, italic, underline, strike;
};

// The document as paragraphs of formatted runs, adjacent equal runs merged:
// what a reader must give back whatever the run boundaries it chose.
QString describe(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        // Right is tested first and justify last; a block with none of the three flags, as with
        // AlignLeft, prints L.
        QString line = (a & Qt::AlignRight) ? "R" : (a & Qt::AlignHCenter) ? "C" : (a & Qt::AlignJustify) ? "J" : "L";
        // The list style is printed as its enum number, so a disc bullet list and a decimal list
        // give different lines.
        if (QTextList *list = b.textList())
            line += QStringLiteral(" list%1").arg(int(list->format().style()));
        // A length of 1 holds only the block separator, so the paragraph is empty and has no
        // fragments; its size is read from the block's char format, which is what the row "empty
        // paragraphs keep their size" checks.
        if (b.length() == 1)
            line += QStringLiteral(" empty@%1pt").arg(b.charFormat().fontPointSize());
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            // Key of a run: first family, point size, colour name, then b, i, u and s for the set
            // flags; a bold black Tahoma 8 run gives "Tahoma/8/#000000/b".
            const QString attrs = QStringLiteral("%1/%2/%3/%4%5%6%7")
                                      .arg(c.fontFamilies().toStringList().value(0))
                                      .arg(c.fontPointSize())
                                      .arg(c.foreground().color().name())
                                      .arg(c.fontWeight() >= QFont::Bold ? "b" : "")
                                      .arg(c.fontItalic() ? "i" : "")
                                      .arg(c.fontUnderline() ? "u" : "")
                                      .arg(c.fontStrikeOut() ? "s" : "");
            // A tag is added only when the key changes, so adjacent fragments with equal formats
            // read as one run, while their text is still appended.
            if (attrs != last)
                line += " <" + attrs + ">";
            line += f.text();
            last = attrs;
        }
        out << line;
    }
    return out.join('\n');
}

// Builds a fresh format from the run, setting the off flags too, and inserts the text with it;
// each \n in the text starts a new paragraph, and the text after it keeps the same format.
void insertRun(QTextCursor &c, const Run &r)
{
    QTextCharFormat f;
    f.setFontFamilies({r.font});
    f.setFontPointSize(r.size);
    f.setForeground(r.color);
    f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic);
    f.setFontUnderline(r.underline);
    f.setFontStrikeOut(r.strike);
    c.insertText(r.text, f);
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void bullets();
    void roundTrip_data();
    void roundTrip();
    void indentsSurvive();
    void savingAgainGivesTheSameBytes();
    void fontsKeepTheirNameAndCharset();
    void manyFontsKeepTheirNames();
};

void TestRtfWriter::shape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("French accents in the code page") << QString::fromUtf8("été €")
                                                     << QStringList{"\\'e9t\\'e9 \\'80"};
    QTest::newRow("others as \\u with a fallback") << QString::fromUtf8("Ω日😀")
                                                  << QStringList{"\\u937?\\u26085?\\u-10179?\\u-8704?"};
    QTest::newRow("specials escaped") << QString("a\\b{c}") << QStringList{"a\\\\b\\{c\\}"};
    QTest::newRow("tab, soft break, no-break space")
        << QString("a\tb\x0b" "c\u00a0d") << QStringList{"a\\tab b\\line c\\'a0d"};
    // The two separators around an empty paragraph give three blocks, each closed by \par and
    // CRLF; the last one comes right before the closing brace.
    QTest::newRow("a par per paragraph") << QString("un\r\n\r\ndeux")
                                         << QStringList{"un\\par\r\n", "\\par\r\n", "deux\\par\r\n}"};
}

void TestRtfWriter::shape()
{
    QFETCH(QString, text);
    QFETCH(QStringList, contains);
    TRichEdit e;
    e.SetFontName("Tahoma");
    e.SetFontSize(8);
    e.SetText(text);
    const QByteArray rtf = e.SaveToStream();
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"), rtf.constData());
    QVERIFY(rtf.contains("}\r\n{\\colortbl ;"));
    QVERIFY(rtf.contains("\\uc1 "));
    QVERIFY(rtf.contains("\\f0\\fs16"));
    // One \par per block, the last paragraph included.
    QCOMPARE(rtf.count("\\par\r\n"), e.document()->blockCount());
    for (const QString &part : contains)
        QVERIFY2(rtf.contains(part.toLatin1()), rtf.constData());
    for (const char c : rtf)
        QVERIFY(uchar(c) < 0x80); // 7-bit clean
}

void TestRtfWriter::bullets()
{
    TRichEdit e;
    e.SetText("titre\r\nun\r\ndeux\r\nfin");
    // The selection runs from inside "un" into "deux", so these two paragraphs become bulleted,
    // and "titre" and "fin" do not.
    e.SetSelStart(7);
    e.SetSelLength(5);
    e.SetParaBullet(true);
    const QByteArray rtf = e.SaveToStream();
    // Each bulleted paragraph carries its own bullet text in font 1 followed by a tab, while the
    // \*\pn description appears once. The bullet font is added to the table as Symbol with charset
    // 2, and the last paragraph starts with a plain \pard.
    QCOMPARE(rtf.count("{\\pntext\\f1\\'b7\\tab}"), 2);
    QCOMPARE(rtf.count("{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"), 1);
    QVERIFY(rtf.contains("{\\f1\\fnil\\fcharset2 Symbol;}"));
    QVERIFY(rtf.contains("\\pard fin"));
}

void TestRtfWriter::roundTrip_data()
{
    QTest::addColumn<QList<Run>>("runs"); // "\n" in a run's text starts a paragraph
    QTest::addColumn<QString>("paragraphs"); // per paragraph: L, C, R, J, then * for a bullet, 1 numbered
    const QColor black(0, 0, 0), red(200, 0, 0), blue(0, 0, 255);
    QTest::newRow("styles") << QList<Run>{{"normal ", "Tahoma", 8, black, false, false, false, false},
                                          {"gras ", "Tahoma", 8, black, true, false, false, false},
                                          {"italique ", "Tahoma", 8, black, false, true, false, false},
                                          {"souligné ", "Tahoma", 8, black, false, false, true, false},
                                          {"barré", "Tahoma", 8, black, false, false, false, true},
                                          {" tout", "Tahoma", 8, black, true, true, true, true}}
                            << "L";
    QTest::newRow("fonts, sizes, colours")
        << QList<Run>{{"Arial 12 rouge", "Arial", 12, red, false, false, false, false},
                      {" Courier 20 bleu", "Courier New", 20, blue, false, false, false, false},
                      {"\nTahoma 8", "Tahoma", 8, black, false, false, false, false}}
        << "L L";
    QTest::newRow("alignments") << QList<Run>{{"g\nc\nd\nj", "Tahoma", 8, black, false, false, false, false}}
                                << "L C R J";
    // The block after "suite" must start a decimal list separate from the bullet list above it.
    QTest::newRow("bullets and numbers")
        << QList<Run>{{"intro\npuce un\npuce deux\nsuite\nnuméro un\nnuméro deux\nfin", "Tahoma", 8, black, false,
                       false, false, false}}
        << "L L* L* L L1 L1 L";
    QTest::newRow("centred bullets") << QList<Run>{{"a\nb", "Tahoma", 8, red, true, false, false, false}} << "C* C*";
    QTest::newRow("characters") << QList<Run>{{QString::fromUtf8("à€Ω日😀 \\{}\t\u00a0\u2028x"), "Tahoma", 8, black,
                                               false, false, false, false}}
                                << "L";
    QTest::newRow("empty paragraphs keep their size")
        << QList<Run>{{"a\n\n", "Arial", 14, black, false, false, false, false}} << "L L L";
}

void TestRtfWriter::roundTrip()
{
    QFETCH(QList<Run>, runs);
    QFETCH(QString, paragraphs);
    TRichEdit source;
    source.SetFontName("Tahoma");
    source.SetFontSize(8);
    QTextCursor c(source.document());
    for (const Run &r : runs)
        insertRun(c, r);
    const QStringList kinds = paragraphs.split(' ');
    // Guards the data row: the newlines must give exactly one block per paragraph kind.
    QCOMPARE(source.document()->blockCount(), kinds.size());
    // The last list made of each kind, index 0 for bullets and 1 for numbers.
    QTextList *lists[2] = {nullptr, nullptr};
    for (int i = 0; i < kinds.size(); ++i) {
        QTextCursor bc(source.document()->findBlockByNumber(i));
        QTextBlockFormat bf = bc.blockFormat();
        const QChar a = kinds[i][0];
        bf.setAlignment(a == 'C' ? Qt::AlignHCenter : a == 'R' ? Qt::AlignRight : a == 'J' ? Qt::AlignJustify
                                                                                          : Qt::AlignLeft);
        bc.setBlockFormat(bf);
        if (kinds[i].size() > 1) {
            const int k = kinds[i][1] == '*' ? 0 : 1;
            // A block joins the current list of its kind only when the block just above belongs to
            // that list, so an L1 after a plain L opens a new list instead of continuing an older
            // one.
            if (lists[k] && i > 0 && source.document()->findBlockByNumber(i - 1).textList() == lists[k]) {
                lists[k]->add(bc.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(k == 0 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
                lists[k] = bc.createList(lf);
            }
        }
    }
    const QByteArray rtf = source.SaveToStream();
    TRichEdit back;
    // Both editors get the same default font and size before the load.
    back.SetFontName("Tahoma");
    back.SetFontSize(8);
    back.LoadFromStream(rtf);
    QCOMPARE(back.Text(), source.Text());
    // The comparison covers the text and the merged runs of each paragraph, not where the reader
    // chose to split them.
    QCOMPARE(describe(back.document()), describe(source.document()));
}

void TestRtfWriter::indentsSurvive()
{
    TRichEdit source;
    source.SetText("retrait");
    QTextCursor c(source.document());
    QTextBlockFormat bf;
    bf.setLeftMargin(48);   // 720 twips
    bf.setTextIndent(-24);
    bf.setRightMargin(12);
    bf.setBottomMargin(8);
    c.setBlockFormat(bf);
    const QByteArray rtf = source.SaveToStream();
    // Each unit is 15 twips: 48 gives 720, -24 gives -360, 12 gives 180, and 8 gives 120. The
    // first-line indent is written as \fi before \li, \ri and \sa.
    QVERIFY2(rtf.contains("\\fi-360\\li720\\ri180\\sa120"), rtf.constData());
    TRichEdit back;
    back.LoadFromStream(rtf);
    const QTextBlockFormat got = back.document()->firstBlock().blockFormat();
    // Reading divides by 15 again, so the exact values come back.
    QCOMPARE(got.leftMargin(), 48.0);
    QCOMPARE(got.textIndent(), -24.0);
    QCOMPARE(got.rightMargin(), 12.0);
    QCOMPARE(got.bottomMargin(), 8.0);
}

void TestRtfWriter::savingAgainGivesTheSameBytes()
{
    TRichEdit e;
    e.LoadFromFile(QStringLiteral(CAUSELIN_TEST_DATA "/rtf/modele_richedit.rtf"));
    const QByteArray first = e.SaveToStream();
    // Later saves are compared with the first save, not with the file's bytes, so only the
    // writer's own output must be stable; three cycles catch a change that builds up pass after
    // pass.
    for (int i = 0; i < 3; ++i) {
        e.LoadFromStream(e.SaveToStream());
        QCOMPARE(e.SaveToStream(), first);
    }
}

// A font of another character set is written with its charset and its name in
// that charset's code page; its text goes out as \uN, which no code page can
// change; a save of what was read gives the same bytes.
void TestRtfWriter::fontsKeepTheirNameAndCharset()
{
    TRichEdit e;
    e.SetFontName("Tahoma");
    e.SetFontSize(8);
    e.LoadFromFile(QStringLiteral(CAUSELIN_TEST_DATA "/rtf/polices_asiatiques.rtf"));
    QTextCursor c(e.document());
    // FindText gives the position of 日本, and one past it puts the cursor between the two
    // characters, inside the Japanese-font run, so the é takes that run's format.
    c.setPosition(e.FindText(QString::fromUtf8("日本")) + 1);
    c.insertText(QString::fromUtf8("é")); // typed in the Japanese font
    const QByteArray rtf = e.SaveToStream();
    QVERIFY2(rtf.contains("{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"), rtf.constData());
    QVERIFY2(rtf.contains("{\\f2\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"), rtf.constData());
    QVERIFY2(rtf.contains("\\u26085?\\u233?\\u26412?"), rtf.constData());
    TRichEdit back;
    back.SetFontName("Tahoma");
    back.SetFontSize(8);
    back.LoadFromStream(rtf);
    // The text reads back with the é between the two characters of that run.
    QCOMPARE(back.Text(), QString::fromUtf8("Tahoma 日é本 et 中文."));
    QCOMPARE(describe(back.document()), describe(e.document()));
    QCOMPARE(back.SaveToStream(), rtf);
}

// A document naming more fonts than the editor looks up by name (made-up
// names no system has, among names font configurations know) shows every
// run in the face the system shows for its font's name, and a save and the
// e-mail export name every font as it was read, with its charset.
void TestRtfWriter::manyFontsKeepTheirNames()
{
    QStringList names;
    // Eighty entries, with real family names at 50, 60 and 70 among the made-up ones.
    for (int i = 0; i < 80; ++i)
        names << QStringLiteral("Police %1").arg(i);
    names[50] = QStringLiteral("Times New Roman");
    names[60] = QStringLiteral("Courier New");
    names[70] = QStringLiteral("DejaVu Serif");
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < names.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + (i % 3 == 2 ? "\\fcharset238 " : " ") + names[i].toLatin1() + ";}";
    rtf += "}\\pard ";
    for (int i = 0; i < names.size(); ++i)
        rtf += "\\f" + QByteArray::number(i) + " mot" + QByteArray::number(i) + (i % 10 == 9 ? "\\par " : " ");
    rtf += "}";

    TRichEdit e;
    e.SetFontName("Tahoma");
    e.LoadFromStream(rtf);
    int runs = 0;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString text = it.fragment().text();
            // Reads the number after "mot". In "mot37 " the space is at 5, so mid(3, 2) gives 37.
            // In "mot9" before a \par no space is found, and mid(3, -4) takes the rest, 9.
            const int i = text.mid(3, text.indexOf(' ') - 3).toInt();
            // Families are compared as the system resolves them, since a made-up name maps to
            // whatever face the font configuration puts in its place.
            QCOMPARE(QFontInfo(it.fragment().charFormat().font()).family(), QFontInfo(QFont(names[i])).family());
            ++runs;
        }
    }
    // Eighty runs means no two adjacent words were merged into one fragment.
    QCOMPARE(runs, names.size());

    const QByteArray saved = e.SaveToStream();
    QSet<QString> written;
    // Captures the charset and name of each font-table entry written with \fnil.
    static const QRegularExpression entry(QStringLiteral("\\{\\\\f\\d+\\\\fnil\\\\fcharset(\\d+) ([^;]*);\\}"));
    for (const QRegularExpressionMatch &m : entry.globalMatch(QString::fromLatin1(saved)))
        written << m.captured(1) + QLatin1Char('/') + m.captured(2);
    const QString html = RichTextToHtmlLines(*e.document(), e.DefaultCharFormat()).join('\n');
    for (int i = 0; i < names.size(); ++i) {
        // Entries read without a charset are expected back with \fcharset0.
        QVERIFY2(written.contains(QStringLiteral("%1/%2").arg(i % 3 == 2 ? 238 : 0).arg(names[i])), qPrintable(names[i]));
        // "Police 12" is no CSS name ("12" is no identifier): the e-mail quotes it.
        const QString family = names[i].startsWith(QLatin1String("Police ")) ? "&apos;" + names[i] + "&apos;" : names[i];
        QVERIFY2(html.contains(QStringLiteral("font-family: %1;").arg(family)), qPrintable(names[i]));
    }
    TRichEdit back;
    back.SetFontName("Tahoma");
    back.LoadFromStream(saved);
    // Reloading the save must reproduce it byte for byte, font table included.
    QCOMPARE(back.SaveToStream(), saved);
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtf_writer.moc"
