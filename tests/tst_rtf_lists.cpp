// Numbered lists: what the editor shows of Word's list tables and of the
// rich-edit \pn form (number styles, the text around numbers, start numbers,
// levels, the number each paragraph shows), what a save writes, and that
// loading a save and saving again gives the same bytes.
#include "platform/RichEdit.h"
#include "platform/rtf/Lists.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QtTest>

namespace {

// A Word list level: its number format, its \leveltext (length first), more words.
QByteArray level(int nfc, const QByteArray &text, const QByteArray &more = QByteArray())
{
    // Builds one \listlevel group with `more` placed between the format word and \leveltext, and
    // the ";" ending the level text: level(4, "\\'02\\'01)") gives
    // "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}}", a two-character text showing level 1's
    // number (\'01) then ")".
    return "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + more + "{\\leveltext" + text + ";}}";
}

// A document whose list \ls1 (\listid7) has `levels`, then `body`.
QByteArray wordDocument(const QByteArray &levels, const QByteArray &body, const QByteArray &override = QByteArray(),
                        const QByteArray &head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}")
{
    // `head` leaves the \rtf1 group open and the final "}" closes it; the override table maps
    // \listid7 to \ls1, the number item() refers to, and `override` goes between the two, so a row
    // can add \lfolevel groups there.
    return head + "{\\*\\listtable{\\list\\listtemplateid3" + levels + "\\listid7}}"
        + "{\\*\\listoverridetable{\\listoverride\\listid7" + override + "\\ls1}}" + body + "}";
}

QByteArray item(int ilvl, const QByteArray &text)
{
    // \pard clears the previous paragraph's list words, and the space ends the \ilvl number so the
    // text is not read into it: item(1, "b") gives "\\pard\\ls1\\ilvl1 b\\par ".
    return "\\pard\\ls1\\ilvl" + QByteArray::number(ilvl) + ' ' + text + "\\par ";
}

QByteArray plain(const QByteArray &text)
{
    // A paragraph with no \ls, used to break a run of items.
    return "\\pard " + text + "\\par ";
}

// Per paragraph, the number it shows ("" for none).
QString shown(const QTextDocument *doc)
{
    QStringList out;
    // Walks every block in document order, list items or not, so the joined string has one field
    // per paragraph, e.g. "1)||2)".
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << Rtf::ListItemText(b);
    return out.join('|');
}

// Per paragraph, what Qt is told of its list: the number style (1 a A i I,
// * a bullet, 0 none), the text around the number ("[Étape # :]"), the
// indent; "-" for a paragraph that is no list item.
QString styles(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list) {
            out << "-";
            continue;
        }
        const QTextListFormat f = list->format();
        QString s;
        // Styles not in the switch (Qt's disc, circle and square) all become "*".
        switch (f.style()) {
        case QTextListFormat::ListDecimal: s = "1"; break;
        case QTextListFormat::ListLowerAlpha: s = "a"; break;
        case QTextListFormat::ListUpperAlpha: s = "A"; break;
        case QTextListFormat::ListLowerRoman: s = "i"; break;
        case QTextListFormat::ListUpperRoman: s = "I"; break;
        case QTextListFormat::ListStyleUndefined: s = "0"; break;
        default: s = "*"; break;
        }
        // The brackets appear only when a prefix or suffix is set, so a list without either reads
        // as its bare style, e.g. "*@1".
        if (f.hasProperty(QTextFormat::ListNumberPrefix) || f.hasProperty(QTextFormat::ListNumberSuffix))
            s += "[" + f.numberPrefix() + "#" + f.numberSuffix() + "]";
        // The indent is the list format's indent level; in the rows without \li it is the list
        // level plus one.
        out << s + "@" + QString::number(f.indent());
    }
    return out.join('|');
}

} // namespace

class TestRtfLists : public QObject {
    Q_OBJECT
private slots:
    void listForms_data();
    void listForms();
    void listsFromTwoDocuments();
    void longListsNumberOn_data();
    void longListsNumberOn();
    void numbersFollowEdits();
    void markersQtCannotShowAreDrawn();
};

// Each row gives the RTF, the numbers shown, the list formats and fragments the first save must
// contain.
void TestRtfLists::listForms_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("styles");
    QTest::addColumn<QByteArrayList>("saved");

    // Each \'0N in a level text marks where level N's number goes, the first byte being the
    // length. The five levels give decimal, lower letter, lower roman, upper letter and upper
    // roman, and the save renumbers \listid7 as \listid1.
    QTest::newRow("a number format per level")
        << wordDocument(level(0, "\\'02\\'00.") + level(4, "\\'02\\'01)") + level(2, "\\'02\\'02.") + level(3, "\\'02\\'03.")
                            + level(1, "\\'02\\'04."),
                        item(0, "a") + item(1, "b") + item(2, "c") + item(3, "d") + item(4, "e"))
        << "1.|a)|i.|A.|I."
        << "1[#.]@1|a[#)]@2|i[#.]@3|A[#.]@4|I[#.]@5"
        << QByteArrayList{"{\\*\\listtable{\\list\\listtemplateid3{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}",
                          "\\listid1}}\r\n{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}", "\\ls1\\ilvl4",
                          "a)\\tab}", "I.\\tab}"};
    // Upper letters starting at 3 give C. then D.
    QTest::newRow("a start number")
        << wordDocument(level(3, "\\'02\\'00.", "\\levelstartat3"), item(0, "a") + item(0, "b"))
        << "C.|D." << "A[#.]@1|A[#.]@1" << QByteArrayList{"\\levelstartat3", "C.\\tab}", "D.\\tab}"};
    // The length byte \'09 counts É, t, a, p, e, space, the number, space and colon. The indents 4
    // and 5 follow \li rather than the level, and level 1 restarts at (a) after "Étape 4 :".
    QTest::newRow("text around the numbers")
        << wordDocument(level(0, "\\'09\\'c9tape \\'00 :", "\\levelstartat3\\fi-600\\li2400")
                            + level(4, "\\'03(\\'01)", "\\fi-360\\li3000"),
                        item(0, "a") + item(1, "b") + item(1, "c") + item(0, "d") + item(1, "e"))
        << QString::fromUtf8("Étape 3 :|(a)|(b)|Étape 4 :|(a)")
        << QString::fromUtf8("1[Étape # :]@4|a[(#)]@5|a[(#)]@5|1[Étape # :]@4|a[(#)]@5")
        << QByteArrayList{"{\\leveltext\\'09\\'c9tape \\'00 :;}", "\\'c9tape 3 :\\tab}", "(b)\\tab}",
                          "\\ls1\\ilvl0\\fi-600\\li2400", "\\ls1\\ilvl1\\fi-360\\li3000"};
    // Level 1's text holds level 0's number, so the prefix carries the parent's current number
    // ("1.", then "2."), and level 1 counts from 1 again under each level 0 item.
    QTest::newRow("nested levels counting afresh")
        << wordDocument(level(0, "\\'02\\'00.") + level(0, "\\'04\\'00.\\'01."),
                        item(0, "a") + item(1, "b") + item(1, "c") + item(0, "d") + item(1, "e"))
        << "1.|1.1.|1.2.|2.|2.1." << "1[#.]@1|1[1.#.]@2|1[1.#.]@2|1[#.]@1|1[2.#.]@2"
        << QByteArrayList{"1.2.\\tab}", "2.1.\\tab}", "\\ls1\\ilvl1"};
    // The plain paragraph is no item ("-") and does not restart the list: the next item shows 2).
    QTest::newRow("continued after an interruption")
        << wordDocument(level(0, "\\'02\\'00)"), item(0, "a") + plain("note") + item(0, "b"))
        << "1)||2)" << "1[#)]@1|-|1[#)]@1" << QByteArrayList{"\\pard note\\par", "2)\\tab}"};
    // Format 255 shows nothing and reports style 0; its items still close the levels below, so g
    // is a) again, and the save writes an empty \listtext.
    QTest::newRow("a level that shows no number")
        << wordDocument(level(1, "\\'02\\'00.") + level(255, "\\'01\\'01", "\\levelfollow2") + level(4, "\\'02\\'02)"),
                        item(0, "a") + item(1, "b") + item(2, "c") + item(2, "d") + item(1, "e") + item(0, "f")
                            + item(2, "g"))
        << "I.||a)|b)||II.|a)" << "I[#.]@1|0@2|a[#)]@3|a[#)]@3|0@2|I[#.]@1|a[#)]@3"
        << QByteArrayList{"\\levelnfc255\\levelfollow2", "{\\listtext\\f0 }\\ls1\\ilvl1", "b)\\tab}"};
    // With no \levelstartat on the level, the override's start of 4 gives 4. and 5.
    QTest::newRow("a start given by the override")
        << wordDocument(level(0, "\\'02\\'00."), item(0, "a") + item(0, "b"),
                        "\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat4}")
        << "4.|5." << "1[#.]@1|1[#.]@1"
        << QByteArrayList{"{\\listoverride\\listid1\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat4}\\ls1}",
                          "4.\\tab}"};
    // \levellegal1 shows the roman level 0 in decimal inside level 1's number, and \levelfollow1
    // puts a space, not a tab, after it in the saved \listtext.
    QTest::newRow("legal numbering, a space after the number")
        << wordDocument(level(1, "\\'02\\'00.") + level(0, "\\'04\\'00.\\'01.", "\\levellegal1\\levelfollow1"),
                        item(0, "a") + item(1, "b"))
        << "I.|1.1." << "I[#.]@1|1[1.#.]@2" << QByteArrayList{"1.1. }"};
    // \levelnorestart1 keeps level 1 counting across level 0 items: d is 2.2., not 2.1.
    QTest::newRow("a level that does not count afresh")
        << wordDocument(level(0, "\\'02\\'00.") + level(0, "\\'04\\'00.\\'01.", "\\levelnorestart1"),
                        item(0, "a") + item(1, "b") + item(0, "c") + item(1, "d"))
        << "1.|1.1.|2.|2.2." << "1[#.]@1|1[1.#.]@2|1[#.]@1|1[1.#.]@2" << QByteArrayList{"2.2.\\tab}"};
    QTest::newRow("bullets in a symbol font")
        << wordDocument(level(23, "\\'01\\u-3913 ?", "\\f1"), item(0, "a") + item(0, "b"))
        << QString::fromUtf8("•|•") << "*@1|*@1"
        << QByteArrayList{"{\\leveltext\\'01\\u-3913?;}", "\\fnil\\fcharset2 Symbol;"};
    QTest::newRow("level text in the document's code page")
        << wordDocument(level(0, "\\'03\\'d8\\'00."), item(0, "a") + item(0, "b"), QByteArray(),
                        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}")
        << QString::fromUtf8("Ш1.|Ш2.") << QString::fromUtf8("1[Ш#.]@1|1[Ш#.]@1")
        << QByteArrayList{"{\\leveltext\\'03\\u1064?\\'00.;}", "\\u1064?2.\\tab}"};
    // The length byte says 9 but only two characters follow; the two are used, and the save writes
    // the length \'02.
    QTest::newRow("a level text shorter than its length says")
        << wordDocument(level(0, "\\'09\\'00."), item(0, "a") + item(0, "b")) << "1.|2." << "1[#.]@1|1[#.]@1"
        << QByteArrayList{"{\\leveltext\\'02\\'00.;}", "2.\\tab}"};
    // Old-style \pn: \pntxtb is the text before the number, \pntxta the text after; both come back
    // as prefix and suffix.
    QTest::newRow("\\pn with text before and after the number")
        << QByteArray("{\\rtf1\\pard{\\pntext (1)\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxtb (}{\\pntxta )}}"
                      "a\\par{\\pntext (2)\\tab}b\\par}")
        << "(1)|(2)" << "1[(#)]@1|1[(#)]@1"
        << QByteArrayList{"\\pnstart1\\pndec{\\pntxtb(}{\\pntxta)}}", "(2)\\tab}"};
    QTest::newRow("\\pn starting at 3")
        << QByteArray("{\\rtf1\\pard{\\pntext C.\\tab}{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart3{\\pntxta .}}"
                      "a\\par{\\pntext D.\\tab}b\\par}")
        << "C.|D." << "A[#.]@1|A[#.]@1" << QByteArrayList{"{\\pntext\\f0 C.\\tab}", "\\pnstart3\\pnucltr{\\pntxta.}}"};
}

// Beyond matching the expected values, a second load of the save must show the same, and saving it
// again must give the first save's bytes exactly.
void TestRtfLists::listForms()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, shown);
    QFETCH(QString, styles);
    QFETCH(QByteArrayList, saved);

    TRichEdit e;
    e.LoadFromStream(rtf);
    QCOMPARE(::shown(e.document()), shown);
    QCOMPARE(::styles(e.document()), styles);
    const QByteArray first = e.SaveToStream();
    for (const QByteArray &part : saved)
        QVERIFY2(first.contains(part), (part + "\nnot in\n" + first).constData());

    TRichEdit back;
    back.LoadFromStream(first);
    QCOMPARE(::shown(back.document()), shown);
    QCOMPARE(::styles(back.document()), styles);
    QCOMPARE(back.SaveToStream(), first);
}

// A snippet whose list has the same numbers as the message's (both \ls1 of
// \listid7) is a list of its own: it numbers from 1, and the save gives it
// numbers of its own.
void TestRtfLists::listsFromTwoDocuments()
{
    const QByteArray levels = level(0, "\\'02\\'00.");
    TRichEdit e;
    e.LoadFromStream(wordDocument(levels, item(0, "a") + item(0, "b")));
    QTextCursor end(e.document());
    end.movePosition(QTextCursor::End);
    end.insertBlock(QTextBlockFormat());
    e.setTextCursor(end);
    // StreamIn inserts at the text cursor, so the cursor is first put in a new empty paragraph
    // after "b" and the snippet's items start there.
    QVERIFY(e.StreamIn(wordDocument(levels, item(0, "c") + item(0, "d"))));
    QCOMPARE(shown(e.document()), QStringLiteral("1.|2.|1.|2."));

    const QByteArray first = e.SaveToStream();
    // The save numbers lists from 1 and gives each its own override, so the snippet's items become
    // \ls2.
    QVERIFY2(first.contains("{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"), first.constData());
    QVERIFY2(first.contains("\\ls2\\ilvl0"), first.constData());
    TRichEdit back;
    back.LoadFromStream(first);
    QCOMPARE(shown(back.document()), QStringLiteral("1.|2.|1.|2."));
    QCOMPARE(back.SaveToStream(), first);
}

void TestRtfLists::longListsNumberOn_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("firstItem");
    QTest::addColumn<QByteArray>("nextItem");
    // chopped(1) drops the closing brace so the test can append items inside the \rtf1 group and
    // close it itself; items with no \ilvl are at level 0.
    QTest::newRow("Word list") << wordDocument(level(0, "\\'02\\'00."), QByteArray()).chopped(1)
                               << QByteArray("\\pard\\ls1 ") << QByteArray("\\pard\\ls1 ");
    // Items after the first carry only a \pntext of "0.", so the expected "1005." must come from
    // counting items, not from that text.
    QTest::newRow("\\pn") << QByteArray("{\\rtf1 ")
                          << QByteArray("\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}")
                          << QByteArray("{\\pntext 0.\\tab}");
}

// Qt's lists are held in parts of 1,000 items (see Reader::addListItem):
// the numbers go on from one part to the next.
void TestRtfLists::longListsNumberOn()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, firstItem);
    QFETCH(QByteArray, nextItem);
    // 1005 is past the 1,000 items of the first part, so the last item sits in a second part.
    const int count = 1005;
    QByteArray rtf = head;
    for (int i = 0; i < count; ++i)
        rtf += (i == 0 ? firstItem : nextItem) + "point\\par\r\n";
    rtf += "}";
    TRichEdit e;
    e.LoadFromStream(rtf);
    const QTextBlock last = e.document()->lastBlock();
    QCOMPARE(Rtf::ListItemText(last), QStringLiteral("1005."));
    QCOMPARE(Rtf::ListItemNumber(last), 1005);
    // The last item is expected to hide Qt's marker, since Qt would number items of the second
    // part from that part's start; the first item keeps Qt's marker.
    QVERIFY(Rtf::HidesQtMarker(last.blockFormat()));
    QVERIFY(!Rtf::HidesQtMarker(e.document()->begin().blockFormat()));
    const QByteArray first = e.SaveToStream();
    QVERIFY(first.contains(" 1005.\\tab}"));
    TRichEdit back;
    back.LoadFromStream(first);
    QCOMPARE(Rtf::ListItemText(back.document()->lastBlock()), QStringLiteral("1005."));
    QCOMPARE(back.SaveToStream(), first);
}

// The numbers shown are worked out again after a change: an item added to a
// list that starts at 3 moves the numbers after it.
void TestRtfLists::numbersFollowEdits()
{
    TRichEdit e;
    e.LoadFromStream(wordDocument(level(0, "\\'02\\'00.", "\\levelstartat3"), item(0, "a") + item(0, "b")));
    QCOMPARE(shown(e.document()), QStringLiteral("3.|4."));
    QTextCursor c(e.document()->begin());
    c.movePosition(QTextCursor::EndOfBlock);
    // insertBlock copies the first item's block format, so the new paragraph joins the list as its
    // second item, shows 4., and b moves to 5.
    c.insertBlock();
    c.insertText("nouveau");
    QCOMPARE(shown(e.document()), QStringLiteral("3.|4.|5."));
    QVERIFY(e.SaveToStream().contains("4.\\tab}nouveau"));
}

// What the user sees: a marker Qt cannot show is drawn by the editor where Qt
// would draw it; Qt's own markers stay; a level without a number shows none.
void TestRtfLists::markersQtCannotShowAreDrawn()
{
    TRichEdit e;
    e.resize(500, 300);
    // Level 0 starts at 3, level 1 shows no number (empty level text), level 2 shows a).
    e.LoadFromStream(wordDocument(level(0, "\\'02\\'00.", "\\levelstartat3") + level(255, "\\'00")
                                      + level(4, "\\'02\\'02)"),
                                  item(0, "a") + item(1, "b") + item(2, "c")));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // The first item's marker is drawn by the editor, not Qt, since Qt is told to hide it.
    QVERIFY(Rtf::HidesQtMarker(e.document()->begin().blockFormat()));
    const QImage image = e.viewport()->grab().toImage();
    QAbstractTextDocumentLayout *layout = e.document()->documentLayout();
    QList<int> ink;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
        const QRectF bounds = layout->blockBoundingRect(b);
        // The first line's rectangle in document coordinates; comparing it with viewport pixels
        // assumes the view is not scrolled.
        const QRectF line = b.layout()->lineAt(0).naturalTextRect().translated(bounds.topLeft());
        int dark = 0;
        // Counts dark pixels (gray below 128) on the first line from the left edge to one pixel
        // before the text, where a marker would be drawn.
        for (int y = int(line.top()); y < int(line.bottom()); ++y) {
            for (int x = 0; x < int(line.left()) - 1; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        ink << dark;
    }
    QCOMPARE(ink.size(), 3);
    QVERIFY2(ink.at(0) > 0, "3. is drawn");
    QCOMPARE(ink.at(1), 0);
    QVERIFY2(ink.at(2) > 0, "a) is drawn");
}

QTEST_MAIN(TestRtfLists)
#include "tst_rtf_lists.moc"
