// Paragraphs of very many soft line breaks, held in several blocks: the
// reader splits them, and the editor's text, positions, search, paragraph
// commands and edits, the RTF writer and the e-mail export see one
// paragraph, as if it were held in one block.
#include "lib/HtmlExport.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/LongParagraphs.h"

#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

const QChar kVT(0x0B);

// A document of three paragraphs: "avant", one of `breaks` soft line breaks
// between the words "mot 0" ... "mot N" (with `paragraph`'s properties), and
// "apres". The 1,000th word is left out, so that the 1,000th and 1,001st
// breaks stand together; the 1,001st is bold, the text around it is not.
QByteArray longParagraph(int breaks, const QByteArray &paragraph = "\\qc\\li720\\fi360\\sb120\\sa240")
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
                     "\\pard\\f0\\fs20 avant\\par\r\n\\pard" + paragraph + ' ';
    for (int i = 0; i <= breaks; ++i) {
        if (i > 0)
            rtf += i == 1001 ? "\\b\\line\\b0 " : "\\line ";
        if (i != 1000)
            rtf += "mot " + QByteArray::number(i);
    }
    rtf += "\\par\r\n\\pard apres\\par\r\n}";
    return rtf;
}

// The text of longParagraph(breaks) as the editor's Text() gives it.
QString longParagraphText(int breaks)
{
    QStringList words;
    for (int i = 0; i <= breaks; ++i)
        words << (i == 1000 ? QString() : QStringLiteral("mot %1").arg(i));
    return QStringLiteral("avant\r\n") + words.join(kVT) + QStringLiteral("\r\napres");
}

const QByteArray kBullet =
    "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360\\sa120";

QTextCharFormat defaultFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Tahoma")});
    f.setFontPointSize(8);
    return f;
}

// The same document with every paragraph in one block, its soft breaks
// U+2028 in the format of their separators: what the reader made before
// it held long paragraphs in several blocks.
void holdInOneBlock(QTextDocument *doc)
{
    QTextCursor c(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat paragraph = Rtf::ParagraphFormat(b);
        QList<QTextBlock> pieces{b};
        while (Rtf::IsSoftContinuation(pieces.last().next()))
            pieces << pieces.last().next();
        for (qsizetype i = pieces.size() - 2; i >= 0; --i) {
            const QTextCharFormat breakFormat = pieces.at(i + 1).charFormat();
            c.setPosition(pieces.at(i).position() + pieces.at(i).length() - 1);
            c.deleteChar();
            c.insertText(QString(QChar(0x2028)), breakFormat);
        }
        c.setPosition(b.position());
        c.setBlockFormat(paragraph);
    }
}

// What a paragraph held in several blocks must look like: its blocks after
// the first carry its alignment and margins, no bullet, no space before nor
// first-line indent, and the space after it shows after its last block only.
// Returns the first fault found, "" when there is none.
QString faultOf(const QTextDocument *doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlock first = Rtf::ParagraphFirstBlock(b);
        const QTextBlockFormat f = b.blockFormat();
        const QTextBlockFormat p = Rtf::ParagraphFormat(first);
        const bool last = !Rtf::IsSoftContinuation(b.next());
        const QString where = QStringLiteral("block %1: ").arg(b.blockNumber());
        if (b == doc->begin() && Rtf::IsSoftContinuation(b))
            return where + "the first block continues nothing";
        if (f.bottomMargin() != (last ? p.bottomMargin() : 0))
            return where + QStringLiteral("space after %1").arg(f.bottomMargin());
        if (b == first)
            continue;
        if (b.textList() || f.topMargin() != 0 || f.textIndent() != 0)
            return where + "a bullet, a space before or a first-line indent";
        if (f.alignment() != p.alignment() || f.leftMargin() != p.leftMargin() || f.rightMargin() != p.rightMargin())
            return where + "not aligned as its paragraph";
        const int listIndent = first.textList() ? first.textList()->format().indent() : 0;
        if (f.indent() != p.indent() + listIndent)
            return where + QStringLiteral("indent %1").arg(f.indent());
    }
    return QString();
}

} // namespace

class TestLongParagraphs : public QObject {
    Q_OBJECT
private slots:
    void readerSplitsOnlyLongParagraphs_data();
    void readerSplitsOnlyLongParagraphs();
    void textPositionsAndSearch();
    void paragraphCommandsTakeTheWholeParagraph();
    void saveAndExportAsOneBlock_data();
    void saveAndExportAsOneBlock();
    void editsKeepTheParagraphs_data();
    void editsKeepTheParagraphs();
};

void TestLongParagraphs::readerSplitsOnlyLongParagraphs_data()
{
    QTest::addColumn<int>("breaks");
    QTest::addColumn<int>("blocks");
    QTest::newRow("1,000 breaks: one block") << 1000 << 1;
    QTest::newRow("1,001 breaks: two") << 1001 << 2;
    QTest::newRow("2,500 breaks: three") << 2500 << 3;
}

void TestLongParagraphs::readerSplitsOnlyLongParagraphs()
{
    QFETCH(int, breaks);
    QFETCH(int, blocks);
    TRichEdit e;
    e.LoadFromStream(longParagraph(breaks));
    QTextDocument *doc = e.document();
    QCOMPARE(doc->blockCount(), blocks + 2);
    QCOMPARE(e.Text(), longParagraphText(breaks));
    // One position per break, whichever way it is held.
    QCOMPARE(doc->characterCount(), int(longParagraphText(breaks).size()) - 2 + 1);
    QCOMPARE(faultOf(doc), QString());
    const QTextBlock first = doc->findBlockByNumber(1);
    QCOMPARE(first.blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(Rtf::ParagraphFormat(first).bottomMargin(), 16.0);
    QCOMPARE(first.blockFormat().textIndent(), 24.0);
    if (blocks > 1) {
        // The 1,001st break ended the first block: its last line is empty;
        // the separator has the bold of that break.
        QVERIFY(first.text().endsWith(QStringLiteral("mot 999") + QChar(0x2028)));
        QCOMPARE(first.text().count(QChar(0x2028)), Rtf::kSoftBreaksPerBlock);
        QVERIFY(first.next().charFormat().fontWeight() >= QFont::Bold);
        QVERIFY(first.charFormat().fontWeight() < QFont::Bold);
        QVERIFY(first.next().text().startsWith(QStringLiteral("mot 1001")));
    }
}

void TestLongParagraphs::textPositionsAndSearch()
{
    TRichEdit e;
    e.LoadFromStream(longParagraph(2500));
    const QString text = e.Text();
    // Positions count one character per break, soft or not: here they are
    // Text() offsets less the CR of "avant".
    const int split = e.document()->findBlockByNumber(1).position() + e.document()->findBlockByNumber(1).length() - 1;
    QCOMPARE(text.at(split + 1), kVT);
    for (const char *word : {"mot 999", "mot 1001", "mot 2001", "mot 2002", "mot 2500", "apres"}) {
        const int offset = int(text.indexOf(QLatin1String(word)));
        const int position = offset - int(text.left(offset).count(QStringLiteral("\r\n")));
        QCOMPARE(e.FindText(QLatin1String(word)), position);
        QCOMPARE(e.TextOffsetToPosition(offset), position);
    }
    QCOMPARE(e.TextOffsetToPosition(split + 1), split);     // the soft break at the split
    QCOMPARE(e.TextOffsetToPosition(split + 2), split + 1); // and what follows it
    // A selection across the split gives the soft break.
    e.SetSelStart(split - 8);
    e.SetSelLength(17);
    QCOMPARE(e.SelText(), text.mid(split - 7, 17));
    QVERIFY(e.SelText().contains(kVT));
    QCOMPARE(e.FirstLine(), QStringLiteral("avant"));
}

void TestLongParagraphs::paragraphCommandsTakeTheWholeParagraph()
{
    TRichEdit e;
    e.LoadFromStream(longParagraph(2500));
    QTextDocument *doc = e.document();
    const QTextBlock first = doc->findBlockByNumber(1);
    const QTextBlock last = doc->findBlockByNumber(3);
    e.SetSelStart(last.position() + 2); // in the last block
    e.SetParaAlignment(Qt::AlignRight);
    QCOMPARE(e.ParaAlignment(), Qt::Alignment(Qt::AlignRight));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(doc->findBlockByNumber(n).blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignRight, 0);

    e.SetParaBullet(true);
    QVERIFY(e.ParaBullet());
    QVERIFY(first.textList());
    QVERIFY(!doc->findBlockByNumber(2).textList() && !last.textList() && !doc->findBlockByNumber(4).textList());
    QCOMPARE(faultOf(doc), QString());
    QCOMPARE(last.blockFormat().indent(), first.textList()->format().indent());
    // Saved as one list item of soft breaks, and read back the same.
    const QByteArray saved = e.SaveToStream();
    QCOMPARE(saved.count("{\\pntext"), 1);
    QCOMPARE(saved.count("\\line"), 2500);
    TRichEdit again;
    again.LoadFromStream(saved);
    QCOMPARE(again.Text(), e.Text());
    QVERIFY(again.document()->findBlockByNumber(1).textList());
    QCOMPARE(again.SaveToStream(), saved);

    e.SetSelStart(doc->findBlockByNumber(2).position() + 3);
    e.SetParaBullet(false);
    QVERIFY(!e.ParaBullet());
    QVERIFY(!first.textList());
    QCOMPARE(last.blockFormat().indent(), 0);
    QCOMPARE(faultOf(doc), QString());
}

void TestLongParagraphs::saveAndExportAsOneBlock_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("breaks");
    QTest::newRow("centred, indented, spaced") << longParagraph(2500) << 2500;
    QTest::newRow("bulleted") << longParagraph(1500, kBullet) << 1500;
    QTest::newRow("justified, line spacing, page break")
        << longParagraph(3000, "\\qj\\sl360\\slmult1\\pagebb") << 3000;
}

// A save gives the \line breaks back, byte for byte as the same paragraph
// held in one block, and reads back to the same blocks; the e-mail breaks
// its lines with <BR> inside one paragraph.
void TestLongParagraphs::saveAndExportAsOneBlock()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, breaks);
    QTextDocument doc, oneBlock;
    QTextCursor c(&doc), o(&oneBlock);
    QVERIFY(Rtf::Read(rtf, c, defaultFormat(), true));
    QVERIFY(Rtf::Read(rtf, o, defaultFormat(), true));
    QVERIFY(doc.blockCount() > 3);
    QCOMPARE(faultOf(&doc), QString());
    holdInOneBlock(&oneBlock);
    QCOMPARE(oneBlock.blockCount(), 3);

    const QByteArray saved = Rtf::Write(doc, defaultFormat());
    QCOMPARE(saved, Rtf::Write(oneBlock, defaultFormat()));
    QCOMPARE(saved.count("\\par\r\n"), 3);
    QCOMPARE(saved.count("\\line"), breaks);
    QTextDocument back;
    QTextCursor b(&back);
    QVERIFY(Rtf::Read(saved, b, defaultFormat(), true));
    QCOMPARE(back.blockCount(), doc.blockCount());
    QCOMPARE(back.toRawText(), doc.toRawText());
    QCOMPARE(Rtf::Write(back, defaultFormat()), saved);

    const QStringList html = RichTextToHtmlLines(doc, defaultFormat());
    QCOMPARE(html, RichTextToHtmlLines(oneBlock, defaultFormat()));
    QVERIFY(html.filter(QStringLiteral("<BR>")).size() > 1000);
}

void TestLongParagraphs::editsKeepTheParagraphs_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("at"); // from the separator of the first two blocks of the long paragraph
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("bulleted");
    QTest::newRow("Enter before a split") << "enter" << 0 << 0 << false;
    QTest::newRow("Enter after a split") << "enter" << 1 << 0 << false;
    QTest::newRow("Enter inside a block") << "enter" << 6 << 0 << false;
    QTest::newRow("Enter inside a bulleted paragraph") << "enter" << 6 << 0 << true;
    QTest::newRow("Enter over a selection across a split") << "enter" << -3 << 6 << false;
    QTest::newRow("Backspace after a split") << "backspace" << 1 << 0 << false;
    QTest::newRow("Backspace after a split in a bulleted paragraph") << "backspace" << 1 << 0 << true;
    QTest::newRow("Delete before a split") << "delete" << 0 << 0 << false;
    QTest::newRow("Backspace into the last block") << "backspace-next" << 0 << 0 << false;
    QTest::newRow("Delete at the end of the paragraph before") << "delete-before" << 0 << 0 << false;
    QTest::newRow("Backspace takes the bullet off") << "backspace-first" << 0 << 0 << true;
    QTest::newRow("typing over a split") << "type" << -3 << 6 << false;
    QTest::newRow("inserting paragraphs") << "insert" << 2 << 0 << false;
    QTest::newRow("pasting paragraphs") << "clipboard" << 2 << 0 << true;
    QTest::newRow("pasting RTF paragraphs") << "rtf" << 2 << 0 << false;
    QTest::newRow("pasting an RTF paragraph mark") << "rtf-par" << 2 << 0 << true;
}

// Each edit gives what the same edit gives the paragraph held in one block
// (a twin editor): the same text, caret and saved bytes. It keeps the
// paragraphs' blocks formatted, is undone in one step, and reads back the same.
void TestLongParagraphs::editsKeepTheParagraphs()
{
    QFETCH(QString, edit);
    QFETCH(int, at);
    QFETCH(int, length);
    QFETCH(bool, bulleted);
    const QByteArray rtf = bulleted ? longParagraph(2500, kBullet) : longParagraph(2500);
    TRichEdit e, twin;
    e.LoadFromStream(rtf);
    twin.LoadFromStream(rtf);
    holdInOneBlock(twin.document());
    const QByteArray original = e.SaveToStream();
    QCOMPARE(twin.SaveToStream(), original);
    const QString before = e.Text();
    const int blocks = e.document()->blockCount();
    const QTextBlock first = e.document()->findBlockByNumber(1);
    int position = first.position() + first.length() - 1 + at;
    if (edit == "backspace-next")
        position = e.document()->lastBlock().position();
    if (edit == "delete-before")
        position = first.position() - 1;
    if (edit == "backspace-first")
        position = first.position();
    for (TRichEdit *editor : {&e, &twin}) {
        editor->SetSelStart(position);
        editor->SetSelLength(length);
        if (edit == "enter")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (edit.startsWith("backspace"))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (edit.startsWith("delete"))
            QTest::keyClick(editor, Qt::Key_Delete);
        else if (edit == "type")
            QTest::keyClicks(editor, "xy");
        else if (edit == "insert")
            editor->SetSelText("X\r\nY\r\nZ");
        else if (edit == "clipboard") {
            QGuiApplication::clipboard()->setText("X\nY\nZ");
            editor->paste();
        } else if (edit == "rtf")
            QVERIFY(editor->StreamIn("{\\rtf1\\ansi X\\par\\qr Y}"));
        else
            QVERIFY(editor->StreamIn("{\\rtf1\\ansi\\qr X\\par}"));
    }
    QCOMPARE(e.Text(), twin.Text());
    QCOMPARE(e.SelStart(), twin.SelStart());
    QCOMPARE(faultOf(e.document()), QString());
    const QByteArray saved = e.SaveToStream();
    // Qt's own Enter takes the space after off the list item it splits; ours
    // leaves the paragraph as it was.
    if (edit != "enter" || !bulleted)
        QCOMPARE(saved, twin.SaveToStream());
    TRichEdit back;
    back.LoadFromStream(saved);
    QCOMPARE(back.Text(), e.Text());
    QCOMPARE(back.SaveToStream(), saved);

    e.undo();
    QCOMPARE(e.Text(), before);
    QCOMPARE(e.document()->blockCount(), blocks);
    QCOMPARE(faultOf(e.document()), QString());
    QCOMPARE(e.SaveToStream(), original);
    QVERIFY(Rtf::IsSoftContinuation(e.document()->findBlock(e.FindText("mot 1001"))));
}

QTEST_MAIN(TestLongParagraphs)
#include "tst_long_paragraphs.moc"
