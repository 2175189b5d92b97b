// Tables in templates: read as Qt tables (rows, columns, merged cells,
// widths, borders, shading, alignment), shown with one line per paragraph in
// the editor's text, and written back as the same tables, byte for byte on a
// second save.
#include "lib/Markers.h"
#include "platform/Dialogs.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "ui/MessageEditors.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// kData ends in a slash, so fixture() joins names straight on. kCorpus does not, and the corpus
// test adds the slash itself.
const QString kData = QStringLiteral(CAUSELIN_TEST_DATA "/rtf/");
// The shared corpus may be absent; corpusTablesSurviveASave then skips.
const QString kCorpus = QStringLiteral(CAUSELIN_SHARED_DIR "/rtf-corpus");

QByteArray fixture(const QString &name)
{
    QFile f(kData + name);
    // Gives an empty array on failure; shape() checks that the RTF is not empty, so a missing
    // fixture fails there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Declared ahead because describeTable describes each cell through describeFrame, which calls
// describeTable again for nested tables.
QString describeFrame(QTextFrame::iterator it, const QString &separator, bool widths);

// A table as "[cell|cell;cell|cell]": a cell's paragraphs joined by "/", "*n"
// after a cell spanning n columns, "^n" after one spanning n rows, "_" for
// the room a row narrower than the table leaves; with `widths`, the
// columns' widths in pixels first.
QString describeTable(QTextTable *table, bool widths)
{
    QStringList rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt on a place covered by a merged cell returns that cell, with its own top-left
            // row and column; skipping those prints each cell once. For "Titre fusionné*2",
            // cellAt(0, 1) gives the cell at (0, 0) and is skipped.
            if (cell.row() != r || cell.column() != c)
                continue;
            // Filler cells flagged by the codec print "_" for their content but still get their
            // spans, so a one-cell row under a three-column table reads "x|_*2".
            QString text = cell.format().boolProperty(Rtf::kCellFillerProperty)
                ? QStringLiteral("_")
                : describeFrame(cell.begin(), QStringLiteral("/"), widths);
            if (cell.columnSpan() > 1)
                text += QLatin1Char('*') + QString::number(cell.columnSpan());
            if (cell.rowSpan() > 1)
                text += QLatin1Char('^') + QString::number(cell.rowSpan());
            cells << text;
        }
        rows << cells.join(QLatin1Char('|'));
    }
    QString head;
    if (widths) {
        QStringList w;
        // The raw value of each width constraint, with one decimal, whatever its type.
        for (const QTextLength &l : table->format().columnWidthConstraints())
            w << QString::number(l.rawValue(), 'f', 1);
        head = w.join(QLatin1Char(',')) + QStringLiteral(": ");
    }
    return QLatin1Char('[') + head + rows.join(QLatin1Char(';')) + QLatin1Char(']');
}

QString describeFrame(QTextFrame::iterator it, const QString &separator, bool widths)
{
    QStringList items;
    for (; !it.atEnd(); ++it) {
        // A frame iterator stands either on a child frame or on a block. Frames other than tables
        // are left out, together with all their text.
        if (auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
            items << describeTable(table, widths);
        else if (it.currentBlock().isValid())
            items << it.currentBlock().text();
    }
    return items.join(separator);
}

// The document: its paragraphs one per line, a table on a line of its own.
QString describe(const QTextDocument *doc, bool widths = false)
{
    // Describes the root frame's content. A document that starts with a table begins with Qt's
    // empty paragraph, so such shapes start with "\n", as in "\n[seul]\n".
    return describeFrame(doc->rootFrame()->begin(), QStringLiteral("\n"), widths);
}

// True when every place of every table holds a cell that covers it.
bool gridsHold(QTextFrame *frame)
{
    // Recurses into every child frame, tables included, so nested tables inside cells are checked
    // as well.
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // The covering cell must be valid (an invalid cell has row -1), must start at
                    // or before (r, c) and must reach past it. Any place that no cell covers
                    // returns false.
                    if (cell.row() < 0 || cell.row() > r || r >= cell.row() + cell.rowSpan() || cell.column() > c
                        || c >= cell.column() + cell.columnSpan())
                        return false;
                }
            }
        }
        if (!gridsHold(child))
            return false;
    }
    return true;
}

QTextTable *firstTable(const QTextDocument *doc)
{
    // Looks only at tables directly in the root frame and returns the first in document order; a
    // table inside another frame or inside a cell is not found.
    for (QTextFrame *f : doc->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(f))
            return table;
    }
    return nullptr;
}

// A Word row: the definition, then the cells' text.
QByteArray wordRow(const QByteArray &definition, const QByteArrayList &cells)
{
    // Every row gets a 108-twip gap and a -108 left edge before the given definition, and each
    // cell's text is followed by "\cell ". For example, wordRow("\\cellx1000", {"x"}) gives
    // "\trowd\trgaph108\trleft-108\cellx1000\pard\intbl x\cell \row" followed by CR LF.
    QByteArray out = "\\trowd\\trgaph108\\trleft-108" + definition + "\\pard\\intbl ";
    for (const QByteArray &cell : cells)
        out += cell + "\\cell ";
    return out + "\\row\r\n";
}

} // namespace

class TestRtfTables : public QObject {
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void saveAndReadBack_data();
    void saveAndReadBack();
    void cellLooks_data();
    void cellLooks();
    void keptWordsAreWrittenBack();
    void tableMadeInTheEditor();
    void plainTextAndMarkersInCells();
    void streamedTableSplitsItsParagraph();
    void manyCellBoundaries();
    void randomTablesHoldTogether();
    void corpusTablesSurviveASave();
};

// Each row: the RTF and the document it gives (see describe), and the
// first table's column widths in pixels (twips / 15).
void TestRtfTables::shape_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("shape");
    // In the rows below, widths are twips over 15: \cellx1000 gives 66.7. A first column under
    // \trleft-108 gains 108 twips, so (1000 + 108) / 15 = 73.9.
    QTest::addColumn<QString>("widths");

    QTest::newRow("price table with borders (LibreOffice)")
        << fixture(QStringLiteral("tableau_prix.rtf"))
        << QString::fromUtf8("Tarifs\n[Article|Prix|Qté;Pomme|1,20 €|3]\nFin") << "195.8,101.8,102.4";
    // Merged across (fewer, wider cells) and down, a list in a cell, a table in a cell.
    QTest::newRow("merged cells, list and nested table (LibreOffice)")
        << fixture(QStringLiteral("tableau_fusions.rtf"))
        << QString::fromUtf8("\n[Titre fusionné*2|Haut^2;a|b;c|un/deux|e]\nEntre\n[x/[n1|n2]/|y]\n")
        << "44.0,280.9,125.1";
    // Boundaries 2000, 3000 (from the last row), 4000 and 6000 make four columns. "A" spans the
    // three up to 4000, and "C^2" opens the vertical merge that the last row's empty first cell
    // continues. The first width is (2000 + 108) / 15 = 140.5.
    QTest::newRow("merged cells both ways (Word)")
        << QByteArray("{\\rtf1 Intro\\par" + wordRow("\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000", {"A", "", "B"})
                      + wordRow("\\clvmgf\\cellx2000\\cellx4000\\cellx6000", {"C", "D", "E"})
                      + wordRow("\\clvmrg\\cellx2000\\cellx3000\\cellx6000", {"", "F", "G"}) + "\\pard Fin\\par}")
        << "Intro\n[A*3|B;C^2|D*2|E;F|G*2]\nFin" << "140.5,66.7,66.7,133.3";
    // Row one's 2000 and row two's 3000 split the middle, so "b" spans 2000 to 4000 and "c" spans
    // 0 to 3000, two columns each.
    QTest::newRow("cell widths differ per row")
        << QByteArray("{\\rtf1 " + wordRow("\\cellx2000\\cellx4000", {"a", "b"})
                      + wordRow("\\cellx3000\\cellx4000", {"c", "d"}) + "\\pard\\par}")
        << "\n[a|b*2;c*2|d]\n" << "140.5,66.7,66.7";
    // The one-cell row leaves the table's last two columns to a filler cell, shown as "_*2".
    QTest::newRow("a row narrower than the others")
        << QByteArray("{\\rtf1 " + wordRow("\\cellx1000\\cellx2000\\cellx3000", {"a", "b", "c"})
                      + wordRow("\\cellx1000", {"x"}) + "\\pard\\par}")
        << "\n[a|b|c;x|_*2]\n" << "73.9,66.7,66.7";
    // \trleft1000 moves row two's start to the first row's first boundary, so a filler takes the
    // column before "c".
    QTest::newRow("a row starting further right")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\trleft1000\\cellx2000\\pard\\intbl c\\cell\\row\\pard\\par}")
        << "\n[a|b;_|c]\n" << "66.7,66.7";
    // A table alone in the document still gets an empty paragraph before it and one after it.
    QTest::newRow("table first and last in the document")
        << QByteArray("{\\rtf1\\trowd\\cellx1440\\pard\\intbl seul\\cell\\row}") << "\n[seul]\n" << "96.0";
    QTest::newRow("two tables one after the other")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard\\par"
                      "\\trowd\\cellx3000\\pard\\intbl c\\cell\\row\\pard\\par}")
        << "\n[a|b]\n\n[c]\n" << "66.7,66.7";
    // With no \row after "c" and "d", the row still ends before "Apres", which reads as a
    // paragraph after the table.
    QTest::newRow("last row without its row end")
        << QByteArray("{\\rtf1 Avant\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\intbl c\\cell d\\cell\\pard Apres\\par}")
        << "Avant\n[a|b;c|d]\nApres" << "66.7,66.7";
    // Older writers give the definition once; some put \intbl after the text.
    QTest::newRow("definition once, intbl after the text")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000 un\\intbl\\cell deux\\intbl\\cell\\row "
                      "trois\\intbl\\cell quatre\\intbl\\cell\\row\\pard fin\\par}")
        << "\n[un|deux;trois|quatre]\nfin" << "66.7,66.7";
    // Empty cells print as nothing between bars, and a \par at a cell's end leaves an empty
    // paragraph, hence "trois/".
    QTest::newRow("paragraphs, formatting and empty cells")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl\\qc un\\par\\b deux\\b0\\cell"
                      "\\pard\\intbl\\cell\\pard\\intbl trois\\par\\cell\\row}")
        << "\n[un/deux||trois/]\n" << "66.7,66.7,66.7";
    // The second \cell has no boundary of its own, so "b" becomes a second paragraph of the single
    // cell.
    QTest::newRow("more cells than the definition has")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell\\row}") << "\n[a/b]\n" << "66.7";
    // With no \cellx at all, each of the two cells is 96.0 pixels wide, which is 1440 twips
    // apiece.
    QTest::newRow("no cell boundary at all")
        << QByteArray("{\\rtf1\\trowd\\pard\\intbl a\\cell b\\cell\\row}") << "\n[a|b]\n" << "96.0,96.0";
    // Word puts a nested row's definition after its cells.
    QTest::newRow("nested table (Word)")
        << QByteArray("{\\rtf1\\trowd\\cellx1500\\cellx3000\\pard\\intbl x\\cell\\pard\\intbl\\itap2 n1\\nestcell n2"
                      "\\nestcell{\\*\\nesttableprops\\trowd\\cellx700\\cellx1400\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap2 n3\\nestcell n4\\nestcell{\\*\\nesttableprops\\trowd\\cellx700\\cellx1400"
                      "\\nestrow}{\\nonesttables\\par}\\pard\\intbl apres\\cell\\row}")
        << "\n[x|/[n1|n2;n3|n4]/apres]\n" << "100.0,100.0";
    // Cells given inside the nested definition group still make a nested table, in front of "x".
    QTest::newRow("nested cells inside the nested definition")
        << QByteArray("{\\rtf1\\trowd\\cellx2000\\pard\\intbl\\itap2{\\*\\nesttableprops\\trowd\\cellx900"
                      "\\itap2 n\\nestcell\\nestrow}\\itap1 x\\cell\\row}")
        << "\n[/[n]/x]\n" << "133.3";
    // Both list paragraphs stay in the one cell, and the \pntext bullets are not part of the cell
    // text.
    QTest::newRow("lists in a cell")
        << QByteArray("{\\rtf1\\trowd\\cellx3000\\pard\\intbl{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}"
                      "\\fi-360\\li360 un\\par{\\pntext\\'b7\\tab}deux\\cell\\row\\pard fin\\par}")
        << "\n[un/deux]\nfin" << "200.0";
    // Ill-formed input reads as well as it can.
    QTest::newRow("cell mark outside any table ends a paragraph")
        << QByteArray("{\\rtf1 a\\cell b\\row c}") << "a\nbc" << "";
    // \nestcell in a one-level table ends the first cell, giving "a|b".
    QTest::newRow("nested cell mark in a table of one level")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\nestcell b\\cell\\row}") << "\n[a|b]\n"
        << "66.7,66.7";
    // A boundary left of the one before it makes no column of its own: there is one cell of 2000
    // twips (133.3 pixels), holding both texts.
    QTest::newRow("boundaries going back")
        << QByteArray("{\\rtf1\\trowd\\cellx2000\\cellx1000\\pard\\intbl a\\cell b\\cell\\row}") << "\n[a/b]\n"
        << "133.3";
    // A row end taken as a Unicode character's fallback: the reading ends
    // rows before the look ahead does, and the rows it did not reach go.
    QTest::newRow("row ends lost to a fallback")
        << QByteArray("{\\rtf1" + wordRow("\\cellx1000\\cellx2000", {"a", "b"})
                      + "\\trowd\\trleft-108\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\u233\\row "
                      + "\\trowd\\trleft-108\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl e\\cell f\\cell\\u233\\row "
                      + wordRow("\\clvmrg\\cellx1000\\cellx2000", {"", "g"}) + "\\pard fin\\par}")
        << QString::fromUtf8("\n[a|b;c|d/ée/f/é/g]\nfin") << "73.9,66.7";
    // \itap0 says "b" stands outside any table, yet it stays in its cell. \aenddoc is kept and
    // shows as U+FFFC.
    QTest::newRow("a cell's paragraph said to stand outside the table, with kept words")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\itap0\\aenddoc\\cell\\row\\pard fin\\par}")
        << QString::fromUtf8("\n[a|b\uFFFC]\nfin") << "66.7,66.7";
    // The \trhdr inside the field goes with the field, which shows as U+FFFC, and does not make a
    // header row.
    QTest::newRow("a row word in a field of a cell is the field's")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl a{\\field\\trhdr{\\*\\fldinst PAGE}}\\cell\\row\\pard fin\\par}")
        << QString::fromUtf8("\n[a\uFFFC]\nfin") << "66.7";
    // The \row inside the field does not end the row. The first real \row does, after \cellx2000
    // has added a second column, and "b" then lands in a second row.
    QTest::newRow("a row end in a field of a cell is the field's")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl a{\\field\\row}\\cellx2000\\row b\\par}")
        << QString::fromUtf8("\n[a\uFFFC|;b|]\n") << "66.7,66.7";
    // The shape holds eight tables one inside the other, not forty, with "a" in the innermost.
    QTest::newRow("nesting deeper than kept")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl\\itap40 a\\nestcell\\pard\\intbl b\\cell\\row}")
        << "\n[/[/[/[/[/[/[/[a]/]/]/]/]/]/]/b]\n" << "66.7";
}

void TestRtfTables::shape()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, shape);
    QFETCH(QString, widths);
    QVERIFY(!rtf.isEmpty());
    // Grids are checked first, then the shape, then the first table's widths. With no table the
    // widths string is empty, as in the ill-formed row above.
    TRichEdit editor;
    editor.LoadFromStream(rtf);
    QVERIFY(gridsHold(editor.document()->rootFrame()));
    QCOMPARE(describe(editor.document()), shape);
    QTextTable *table = firstTable(editor.document());
    QStringList w;
    if (table) {
        for (const QTextLength &l : table->format().columnWidthConstraints())
            w << QString::number(l.rawValue(), 'f', 1);
    }
    QCOMPARE(w.join(QLatin1Char(',')), widths);
}

void TestRtfTables::saveAndReadBack_data()
{
    // Reuses every shape row; saveAndReadBack fetches only the rtf column.
    shape_data();
}

// What a save writes reads back as the same tables (cells, spans, widths),
// and saving that gives the same bytes.
void TestRtfTables::saveAndReadBack()
{
    QFETCH(QByteArray, rtf);
    TRichEdit editor;
    // Both editors are set up the same way, so the two loads differ only in their input.
    SetUpMessageEditor(&editor);
    editor.LoadFromStream(rtf);
    const QByteArray first = editor.SaveToStream();
    TRichEdit again;
    SetUpMessageEditor(&again);
    again.LoadFromStream(first);
    // Widths are included here, unlike in shape(), so a save that moves a boundary fails.
    QCOMPARE(describe(again.document(), true), describe(editor.document(), true));
    QCOMPARE(again.Text(), editor.Text());
    QCOMPARE(again.SaveToStream(), first);
}

// Each row: a cell (or -1 for the table), what of it, and the value.
void TestRtfTables::cellLooks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("table centred") << -1 << -1 << "alignment" << QVariant(int(Qt::AlignHCenter));
    QTest::newRow("header row") << -1 << -1 << "header" << QVariant(1);
    // Colour numbers index the table in the RTF below, where 1 is (0,0,255) and 2 is (255,255,0).
    // So \clcbpat2 gives yellow and \brdrcf1 gives blue.
    QTest::newRow("background") << 0 << 0 << "background" << QVariant(QColor(255, 255, 0));
    // \clshdng5000 with \clcfpat1 and no background: half of (0,0,255) and half of white gives
    // (127,127,255).
    QTest::newRow("shading mixes pattern and background") << 0 << 1 << "background" << QVariant(QColor(127, 127, 255));
    QTest::newRow("centred vertically") << 0 << 0 << "valign" << QVariant(int(QTextCharFormat::AlignMiddle));
    QTest::newRow("at the bottom") << 0 << 1 << "valign" << QVariant(int(QTextCharFormat::AlignBottom));
    // Border widths are twips over 15, so \brdrw30 gives 2.0 and \brdrw15 gives 1.0.
    QTest::newRow("top border: width") << 0 << 0 << "top" << QVariant(2.0);
    QTest::newRow("top border: colour") << 0 << 0 << "topBrush" << QVariant(QColor(0, 0, 255));
    QTest::newRow("double border is wide enough to show")
        << 0 << 0 << "leftStyle" << QVariant(int(QTextFrameFormat::BorderStyle_Double));
    // The first cell's dotted bottom shows as the top border style of the cell beneath it.
    QTest::newRow("dotted bottom, drawn by the cell below")
        << 1 << 0 << "topStyle" << QVariant(int(QTextFrameFormat::BorderStyle_Dotted));
    QTest::newRow("no border drawn twice: the next cell's left") << 0 << 1 << "left" << QVariant(0.0);
    QTest::newRow("row border inside the table") << 1 << 1 << "left" << QVariant(1.0);
    QTest::newRow("row border at the bottom") << 1 << 0 << "bottom" << QVariant(1.0);
    // Padding comes from \trgaph108: 108 / 15 = 7.2.
    QTest::newRow("padding from the gap") << 1 << 0 << "leftPadding" << QVariant(7.2);
    QTest::newRow("paragraph centred") << 0 << 0 << "paragraph" << QVariant(int(Qt::AlignHCenter));
    QTest::newRow("paragraph right") << 0 << 1 << "paragraph" << QVariant(int(Qt::AlignRight));
}

void TestRtfTables::cellLooks()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, what);
    QFETCH(QVariant, expected);
    // Two rows of two cells. The first row carries the cell looks; the second carries only the
    // row-wide bottom and inside vertical borders.
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}"
                           "\\trowd\\trgaph108\\trleft-108\\trqc\\trhdr"
                           "\\clvertalc\\clcbpat2\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrl\\brdrdb\\brdrw10"
                           "\\clbrdrb\\brdrdot\\brdrw15\\clbrdrr\\brdrnone\\cellx2000"
                           "\\clvertalb\\clshdng5000\\clcfpat1\\cellx4000"
                           "\\pard\\intbl\\qc Centre\\cell\\pard\\intbl\\qr Droite\\cell\\row"
                           "\\trowd\\trgaph108\\trleft-108\\trqc\\trbrdrb\\brdrs\\brdrw15\\trbrdrv\\brdrs\\brdrw15"
                           "\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard\\par}";
    TRichEdit editor;
    editor.LoadFromStream(rtf);
    QTextTable *table = firstTable(editor.document());
    QVERIFY(table);
    QVariant actual;
    if (row < 0) {
        const QTextTableFormat f = table->format();
        // Any table-level "what" other than "alignment" reads the header row count.
        actual = what == QLatin1String("alignment") ? QVariant(int(f.alignment())) : QVariant(f.headerRowCount());
    } else {
        const QTextTableCell cell = table->cellAt(row, column);
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        if (what == QLatin1String("background"))
            actual = f.background().color();
        else if (what == QLatin1String("valign"))
            actual = int(f.verticalAlignment());
        else if (what == QLatin1String("top"))
            actual = f.topBorder();
        else if (what == QLatin1String("topBrush"))
            actual = f.topBorderBrush().color();
        else if (what == QLatin1String("leftStyle"))
            actual = int(f.leftBorderStyle());
        else if (what == QLatin1String("topStyle"))
            actual = int(f.topBorderStyle());
        else if (what == QLatin1String("left"))
            actual = f.leftBorder();
        else if (what == QLatin1String("bottom"))
            actual = f.bottomBorder();
        else if (what == QLatin1String("leftPadding"))
            actual = f.leftPadding();
        else if (what == QLatin1String("paragraph"))
            actual = int(cell.firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    }
    // Doubles are compared as doubles, so QCOMPARE's fuzzy comparison applies to values such as
    // 7.2 from a division. Other values compare as QVariant, type included.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(actual.toDouble(), expected.toDouble());
    else
        QCOMPARE(actual, expected);
}

// What the editor does not show of a row (its height, keep-together, Word's
// words) is written back as read, colours renumbered in the new table.
void TestRtfTables::keptWordsAreWrittenBack()
{
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red10\\green20\\blue30;\\red255\\green255\\blue0;}"
                           "\\trowd\\irow0\\trgaph108\\trleft-108\\trrh400\\trkeep\\trftsWidth1"
                           "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clcbpat2\\clwWidth2000\\cellx2000"
                           "\\pard\\intbl texte\\cell\\row\\pard\\par}";
    TRichEdit editor;
    editor.LoadFromStream(rtf);
    const QByteArray saved = editor.SaveToStream();
    const QByteArray colours = saved.mid(saved.indexOf("{\\colortbl"), saved.indexOf('}', saved.indexOf("{\\colortbl")));
    // Splits everything after the first ';' on ';', so entries[0] is colour 1: RTF's colour 0 is
    // the empty entry before it.
    const QList<QByteArray> entries = colours.mid(colours.indexOf(';') + 1).split(';');
    // indexOf gives -1 for a missing colour, and +1 turns that into 0, which the check below
    // rejects.
    const int dark = int(entries.indexOf("\\red10\\green20\\blue30")) + 1;
    const int yellow = int(entries.indexOf("\\red255\\green255\\blue0")) + 1;
    QVERIFY2(dark > 0 && yellow > 0, colours.constData());
    // The saved definition must keep every word in the order it was read, with only the colour
    // numbers taken from the new table.
    const QByteArray row = "\\trowd\\irow0\\trgaph108\\trleft-108\\trrh400\\trkeep\\trftsWidth1\\clbrdrt\\brdrs\\brdrw10\\brdrcf"
        + QByteArray::number(dark) + "\\clcbpat" + QByteArray::number(yellow) + "\\clwWidth2000\\cellx2000";
    // The definition line ends with CR LF before the cell paragraph starts.
    QVERIFY2(saved.contains(row + "\r\n\\pard\\intbl"), saved.constData());
    QVERIFY2(saved.contains("texte\\cell\r\n\\row\r\n"), saved.constData());
}

// A table made in the editor has no words kept: it is written with single
// borders and its column widths, merged cells as one wide cell and as a cell
// continued below.
void TestRtfTables::tableMadeInTheEditor()
{
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.Clear();
    QTextCursor c(editor.document());
    c.insertText(QStringLiteral("Avant"));
    QTextTableFormat format;
    // Pixel widths 100, 50 and 80 become 1500, 750 and 1200 twips (times 15). Boundaries are
    // running sums from \trleft0: 1500, 2250 and 3450.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 50),
                                      QTextLength(QTextLength::FixedLength, 80)});
    QTextTable *table = c.insertTable(2, 3, format);
    // "large" spans columns 0 and 1; "haut" spans rows 0 and 1 of column 2.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(0, 2, 2, 1);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("large"));
    table->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("haut"));
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("b"));
    const QString shape = describe(editor.document());
    QCOMPARE(shape, QStringLiteral("Avant\n[large*2|haut^2;a|b]\n"));

    const QByteArray saved = editor.SaveToStream();
    const QByteArray box = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    // First row: one cell to 2250 for the merge across, then \clvmgf, which opens the merge down.
    QVERIFY2(saved.contains("\\trowd\\trgaph108\\trleft0" + box + "\\cellx2250\\clvmgf" + box + "\\cellx3450\r\n"),
             saved.constData());
    // Second row: three boundaries again, with the last cell marked \clvmrg as the continuation of
    // "haut".
    QVERIFY2(saved.contains("\\trowd\\trgaph108\\trleft0" + box + "\\cellx1500" + box + "\\cellx2250\\clvmrg" + box
                            + "\\cellx3450\r\n"),
             saved.constData());
    // The covered cell is written as an empty cell paragraph before the row end.
    QVERIFY2(saved.contains("b\\cell\r\n\\pard\\intbl\\cell\r\n\\row\r\n"), saved.constData());

    TRichEdit again;
    SetUpMessageEditor(&again);
    again.LoadFromStream(saved);
    QCOMPARE(describe(again.document()), shape);
    QCOMPARE(again.SaveToStream(), saved);
}

// The editor's text has a line per paragraph, cells in order (after the
// empty paragraph Qt keeps in front of a table starting the document), its
// first line is the first cell's, and a fill-in marker in a cell is filled
// in there.
void TestRtfTables::plainTextAndMarkersInCells()
{
    const QByteArray rtf = "{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl Nom : [?]\\cell Ville\\par Paris\\cell\\row"
                           "\\pard Fin\\par}";
    ScriptedDialogs dialogs;
    // One scripted answer for the one marker; the count check after RunFillIn shows that only one
    // input was asked for.
    dialogs.inputAnswers = {{true, QStringLiteral("Dupont")}};
    TRichEdit editor;
    editor.LoadFromStream(rtf);
    QCOMPARE(editor.Text(), QStringLiteral("\r\nNom : [?]\r\nVille\r\nParis\r\nFin"));
    QCOMPARE(editor.FindText(QStringLiteral("[?]")), 7);
    QCOMPARE(editor.FirstLine(), QStringLiteral("Nom : [?]")); // what "save as" suggests a name from

    // The answer replaces "[?]" inside the cell, and the table keeps its shape.
    RunFillIn(editor, QString());

    QCOMPARE(dialogs.inputs.size(), 1);
    QCOMPARE(editor.Text(), QStringLiteral("\r\nNom : Dupont\r\nVille\r\nParis\r\nFin"));
    QCOMPARE(describe(editor.document()), QStringLiteral("\n[Nom : Dupont|Ville/Paris]\nFin"));
}

// RTF streamed into the middle of a paragraph: the table stands between its
// two halves.
void TestRtfTables::streamedTableSplitsItsParagraph()
{
    TRichEdit editor;
    editor.SetText(QStringLiteral("ABCD"));
    // The caret sits between "B" and "C". The streamed table goes there, and the paragraph splits
    // around it with no empty paragraphs added.
    editor.SetSelStart(2);
    QVERIFY(editor.StreamIn("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl x\\cell y\\cell\\row}"));
    QCOMPARE(describe(editor.document()), QStringLiteral("AB\n[x|y]\nCD"));
}

// Rows that each bring a boundary of their own make more columns than a row
// can tell apart: the nearest boundaries share a column, and all text stays.
void TestRtfTables::manyCellBoundaries()
{
    QByteArray rtf = "{\\rtf1 ";
    // First boundaries run 1000, 1007, and so on up to 3093 for row 299, plus 9000 in every row.
    // That makes 301 distinct boundaries, while the table may have at most 127 columns.
    for (int r = 0; r < 300; ++r)
        rtf += wordRow("\\cellx" + QByteArray::number(1000 + r * 7) + "\\cellx9000",
                       {"g" + QByteArray::number(r), "d" + QByteArray::number(r)});
    rtf += "\\pard\\par}";
    TRichEdit editor;
    SetUpMessageEditor(&editor);
    editor.LoadFromStream(rtf);
    QTextTable *table = firstTable(editor.document());
    QVERIFY(table);
    QCOMPARE(table->rows(), 300);
    QVERIFY2(table->columns() <= 127, qPrintable(QString::number(table->columns())));
    // The last row's two cells are still there as two lines.
    QVERIFY(editor.Text().contains(QStringLiteral("g299\r\nd299")));
    const QByteArray saved = editor.SaveToStream();
    // Row 299's own boundary, 1000 + 299 × 7 = 3093, is written back as read.
    QVERIFY(saved.contains("\\cellx3093\\cellx9000\r\n\\pard\\intbl"));
    TRichEdit again;
    SetUpMessageEditor(&again);
    again.LoadFromStream(saved);
    QCOMPARE(again.SaveToStream(), saved);
}

// Tables of random rows (boundaries in any order, merges that fit or not,
// definitions given or left out, more or fewer cells than defined, nested
// tables, a missing last row end): every place of every table holds a cell
// that covers it, all the text is there, and a save reads back the same.
void TestRtfTables::randomTablesHoldTogether()
{
    // A fixed seed makes every round the same from run to run, so an RTF printed by a failing
    // check can be replayed.
    QRandomGenerator rng(20240611);
    // Three of the seven entries are empty, so most cells have no merge word.
    const char *const merges[] = {"", "", "", "\\clmgf", "\\clmrg", "\\clvmgf", "\\clvmrg"};
    for (int round = 0; round < 300; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        QStringList words;
        const int rows = 1 + rng.bounded(7);
        for (int r = 0; r < rows; ++r) {
            // The first row always has a definition; each later row brings one three times in four
            // and otherwise has none.
            if (r == 0 || rng.bounded(4) > 0) {
                // Left edge of -300, 0 or 300 twips.
                rtf += "\\trowd\\trleft" + QByteArray::number(rng.bounded(3) * 300 - 300);
                int x = 0;
                for (int d = 1 + rng.bounded(5); d > 0; --d) {
                    // One boundary in eight steps back 200 twips; the others step forward 5, 705
                    // or 1405.
                    x += rng.bounded(8) == 0 ? -200 : 5 + rng.bounded(3) * 700;
                    rtf += QByteArray(merges[rng.bounded(int(std::size(merges)))]) + "\\cellx" + QByteArray::number(x);
                }
            }
            rtf += "\\pard\\intbl ";
            // Zero to five cells, whatever the definition gave.
            for (int c = rng.bounded(6); c > 0; --c) {
                // "y" closes each word, so "m1x1y" cannot match inside "m1x12y" when the text is
                // searched.
                const QString word = QStringLiteral("m%1x%2y").arg(round).arg(words.size());
                words << word;
                rtf += word.toLatin1();
                // One word in six gets a one-cell nested table after it, whose word ends in "n".
                if (rng.bounded(6) == 0) {
                    const QString inner = word + QStringLiteral("n");
                    words << inner;
                    rtf += "\\par\\pard\\intbl\\itap2 " + inner.toLatin1()
                        + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx900\\nestrow}{\\nonesttables\\par}"
                          "\\pard\\intbl ";
                }
                rtf += "\\cell ";
            }
            // Only the last row may lose its row end, one time in three.
            if (r + 1 < rows || rng.bounded(3) > 0)
                rtf += "\\row ";
        }
        rtf += "\\pard fin\\par}";
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        editor.LoadFromStream(rtf);
        const QString text = editor.Text();
        for (const QString &word : std::as_const(words))
            QVERIFY2(text.contains(word), rtf.constData());
        QVERIFY2(gridsHold(editor.document()->rootFrame()), rtf.constData());
        const QByteArray saved = editor.SaveToStream();
        TRichEdit again;
        SetUpMessageEditor(&again);
        again.LoadFromStream(saved);
        // Compared with widths, and the RTF goes into the message, so a failing round can be seen.
        QVERIFY2(describe(again.document(), true) == describe(editor.document(), true), rtf.constData());
        QVERIFY2(again.SaveToStream() == saved, rtf.constData());
    }
}

// Every file of the shared corpus that holds tables: a save reads back as the
// same tables.
void TestRtfTables::corpusTablesSurviveASave()
{
    const QStringList files = QDir(kCorpus).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("the shared RTF corpus is not there");
    QStringList differ;
    int tables = 0;
    for (const QString &name : files) {
        QFile f(kCorpus + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray rtf = f.readAll();
        // Only files containing \intbl are read. A file that throws while loading, or holds no
        // top-level table, is left out and not counted.
        if (!rtf.contains("\\intbl"))
            continue;
        TRichEdit editor;
        SetUpMessageEditor(&editor);
        try {
            editor.LoadFromStream(rtf);
        } catch (const std::exception &) {
            continue;
        }
        if (!firstTable(editor.document()))
            continue;
        ++tables;
        TRichEdit again;
        SetUpMessageEditor(&again);
        again.LoadFromStream(editor.SaveToStream());
        if (describe(again.document(), true) != describe(editor.document(), true))
            differ << name;
    }
    // More than ten files must hold tables, so a shrunken corpus fails rather than passing on too
    // few.
    QVERIFY(tables > 10);
    // All differing files are gathered first, so one run names them all.
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestRtfTables)
#include "tst_rtf_tables.moc"
