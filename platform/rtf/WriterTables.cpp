/*
 * Turns the tables of a QTextDocument into RTF table markup while a writer walks the document's
 * paragraphs in order. The constructor lists the top-level tables. For each block the caller first
 * calls enter. It compares the chain of tables holding the block with the stack of open Levels,
 * then closes tables, ends rows and opens cells as needed, and says whether to write the
 * paragraph. The caller then writes \pard, paragraphWords, the text and paragraphEnd, and calls
 * finish once at the end. Each Level holds one table's cells in document order, its column bounds
 * and the current row's plan and definition, taken from the row kept at reading (keptPlan) or
 * built from the table's formats (madePlan).
 */
#include "platform/rtf/WriterTables.h"
#include "platform/rtf/Codec.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace Rtf {

namespace {

// Converts Qt's pixel lengths (border widths, paddings, fixed column widths, the left margin) to
// twips: a 2-pixel border becomes 30 twips.
constexpr qreal kTwipsPerPixel = 15.0;
// The width a table takes when its columns say none: an A4 page's text.
constexpr int kPageTwips = 9638;
// The \trgaph written when the table's cell padding is zero or less and the row's first origin
// cell sets no left padding of its own.
constexpr int kDefaultGapTwips = 108;

// One cell side: its RTF border word and the three QTextFormat property ids (width, style, brush)
// that cellWords reads for it.
struct SideWords {
    const char *word;
    int width, style, brush;
};
// cellWords writes the sides in this order: top, left, bottom, right.
const SideWords kSides[] = {
    {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
     QTextFormat::TableCellTopBorderBrush},
    {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
     QTextFormat::TableCellLeftBorderBrush},
    {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
};

// Maps a QTextFrameFormat border style to its RTF border word. Solid, and any value not listed,
// fall to \brdrs. cellWords never passes None, because it skips that side first.
const char *styleWord(int style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double: return "\\brdrdb";
    case QTextFrameFormat::BorderStyle_Dotted: return "\\brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed: return "\\brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash: return "\\brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "\\brdrdashdd";
    case QTextFrameFormat::BorderStyle_Groove: return "\\brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge: return "\\brdremboss";
    case QTextFrameFormat::BorderStyle_Inset: return "\\brdrinset";
    case QTextFrameFormat::BorderStyle_Outset: return "\\brdroutset";
    default: return "\\brdrs";
    }
}

QByteArray number(int n) { return QByteArray::number(n); }

} // namespace

// Only stores the document and the two callbacks, which keptPlan and cellWords use later. Nothing
// is written until enter.
TableWriter::TableWriter(const QTextDocument &document,
                         std::function<void(const QByteArray &, QByteArray &)> appendKept,
                         std::function<int(QRgb)> colorIndex)
    : m_doc(document)
    , m_appendKept(std::move(appendKept))
    , m_colorIndex(std::move(colorIndex))
{
    // Lists only the root frame's direct child tables. Tables inside cells are reached later
    // through each open table's childFrames. enter's forward scan over this list assumes the
    // tables come in document order.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (qobject_cast<QTextTable *>(frame))
            m_tables << frame;
    }
}

// The tables that hold the block, outermost first.
std::vector<QTextTable *> TableWriter::tablesOf(const QTextBlock &block) const
{
    std::vector<QTextTable *> chain;
    // Walks from the block's innermost frame up to the root and keeps only tables, so frames that
    // are not tables are passed over. The chain comes out innermost first.
    for (QTextFrame *f = QTextCursor(block).currentFrame(); f; f = f->parentFrame()) {
        if (auto *table = qobject_cast<QTextTable *>(f))
            chain.push_back(table);
    }
    // Reversed so that chain[i] lines up with m_levels[i], which enter compares element by
    // element.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Works in two stages. A fast path answers Same without building the table chain when the block
// stays outside tables or in the current cell. Otherwise the block's chain is compared with the
// open levels. Example: levels [T] in cell A, and the block lies in a table U nested in cell B of
// T. Then common is 1, moved is 0 because the position has left A, and kept is 1. T moves to B, U
// is opened and moved to the cell holding the block, and the result is Moved.
TableWriter::Step TableWriter::enter(const QTextBlock &block, QByteArray &out,
                                     const std::function<void()> &beforeWriting)
{
    // Most paragraphs stand where the last one did: outside tables, or in
    // the same cell (one that holds no table).
    const int position = block.position();
    // Tables that end before this block are passed for good, since blocks arrive in increasing
    // position.
    if (m_levels.empty()) {
        while (m_nextTable < m_tables.size() && m_tables.at(m_nextTable)->lastPosition() < position)
            ++m_nextTable;
        // The block is outside when no table is left or the next one starts after it.
        const bool outside = m_nextTable == m_tables.size() || position < m_tables.at(m_nextTable)->firstPosition();
        // An empty block at position 0 takes the slow path, so that a placeholder at the very
        // start of the document can be recognised and skipped below.
        if (outside && (position > 0 || block.length() > 1))
            return Same;
    } else {
        const Level &level = m_levels.back();
        // Inside a cell that holds no nested table, any position up to the cell's last one stays
        // in it. If the cell has no slot in the row's plan (cellWritten false), its paragraphs are
        // dropped.
        if (!level.cellHasTables && position >= level.cellFirst && position <= level.cellLast)
            return level.cellWritten ? Same : Skip;
    }
    const std::vector<QTextTable *> chain = tablesOf(block);
    size_t common = 0;
    // common counts the leading tables that the open levels and the block's chain share.
    while (common < m_levels.size() && common < chain.size() && m_levels[common].table == chain[common])
        ++common;
    // Among the shared tables, the outermost one whose current cell range no longer holds the
    // position is where the cell changes. Every deeper level sits inside that old cell and must
    // close.
    size_t moved = common; // the outermost table whose cell changes
    for (size_t i = 0; i < common && moved == common; ++i) {
        if (position < m_levels[i].cellFirst || position > m_levels[i].cellLast)
            moved = i;
    }
    // The levels up to and including the moved one stay open, or all shared levels when nothing
    // moved. Example: levels [T,U], with the block in another cell of T outside U. Then common is
    // 1, moved is 0 and kept is 1, so U closes and T moves.
    const size_t kept = moved < common ? moved + 1 : common;
    QByteArray structure;
    // Computed before closing, because close shrinks m_levels.
    const bool changed = m_levels.size() != kept || moved < common || chain.size() > kept;
    // Closes innermost first. Each close writes the rows its table still owes.
    while (m_levels.size() > kept)
        close(structure);
    // cellAt searches forward from the current cell, which relies on positions only growing.
    if (moved < common)
        moveTo(m_levels[moved], cellAt(m_levels[moved], position), structure);
    // Opens each table of the chain that is not yet open, innermost last, and enters its cell at
    // this position.
    for (size_t i = m_levels.size(); i < chain.size(); ++i) {
        open(chain[i]);
        moveTo(m_levels.back(), cellAt(m_levels.back(), position), structure);
    }
    // beforeWriting runs only when some table markup is about to be appended, and before it is
    // appended.
    if (!structure.isEmpty()) {
        beforeWriting();
        out += structure;
    }
    if (!m_levels.empty() && !m_levels.back().cellWritten)
        return Skip; // the room a narrower row leaves
    // The paragraph Qt keeps in front of a table read at the start of the
    // document or of a cell; RTF has none there.
    const QTextBlock next = block.next();
    // A one-character block flagged with kTablePlaceholderProperty, at the start of the document
    // or of the current cell, is skipped only when the very next block opens exactly one more
    // table and that table begins at that block.
    if (block.length() == 1 && next.isValid() && block.blockFormat().boolProperty(kTablePlaceholderProperty)
        && position == (m_levels.empty() ? 0 : m_levels.back().cellFirst)) {
        const std::vector<QTextTable *> nextChain = tablesOf(next);
        if (nextChain.size() == chain.size() + 1 && std::equal(chain.begin(), chain.end(), nextChain.begin())
            && nextChain.back()->firstPosition() == next.position())
            return Skip;
    }
    // changed was computed before any structure was written. A move may produce no bytes and still
    // return Moved.
    return changed ? Moved : Same;
}

// Writes \intbl for every paragraph inside a table. \itapN is added only when nested, with N the
// count of open levels, so a paragraph two tables deep gets \intbl\itap2.
void TableWriter::paragraphWords(QByteArray &out) const
{
    if (m_levels.empty())
        return;
    out += "\\intbl";
    if (m_levels.size() > 1)
        out += "\\itap" + number(int(m_levels.size()));
}

// A block's last position is position + length - 1, its separator. That equals cellLast only for
// the cell's final block, and only while the cell is still open.
bool TableWriter::endsCell(const QTextBlock &block) const
{
    return !m_levels.empty() && m_levels.back().cellOpen
        && block.position() + block.length() - 1 == m_levels.back().cellLast;
}

// Advancing next keeps moveTo and endRow from writing this plan slot again as an empty cell.
// Clearing cellOpen keeps moveTo from ending the cell a second time.
void TableWriter::paragraphEnd(const QTextBlock &block, QByteArray &out)
{
    if (!endsCell(block)) {
        out += "\\par\r\n";
        return;
    }
    Level &level = m_levels.back();
    out += m_levels.size() > 1 ? "\\nestcell\r\n" : "\\cell\r\n";
    level.cellOpen = false;
    ++level.next;
}

// Closes the innermost level until none is left. Each close completes its table's remaining rows.
void TableWriter::finish(QByteArray &out)
{
    while (!m_levels.empty())
        close(out);
}

// True when the cell at (row, column) starts there rather than spanning it
// from a cell above or to the left (cheaper than asking the cell its place).
bool TableWriter::isOrigin(QTextTable *table, const QTextTableCell &cell, int row, int column) const
{
    // Compares with the left and upper neighbours. A cell spanning two columns is the same
    // QTextTableCell at (r,0) and (r,1), so only (r,0) counts as its origin.
    return (column == 0 || cell != table->cellAt(row, column - 1)) && (row == 0 || cell != table->cellAt(row - 1, column));
}

// Found from the level's address inside m_levels, so it only works on references into that vector.
// It gives 1 for the outermost table and 2 for one nested in its cell.
int TableWriter::depth(const Level &level) const { return int(&level - m_levels.data()) + 1; }

// Builds a Level for the table and pushes it as the innermost. Nothing is written here: a row
// starts only when moveTo reaches one of its cells.
void TableWriter::open(QTextTable *table)
{
    Level level;
    level.table = table;
    const QTextTableFormat f = table->format();
    level.children = table->childFrames();
    // Collects origin cells row by row, column by column. The slots a span covers are skipped, so
    // each cell appears once.
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (isOrigin(table, cell, r, c))
                level.cells.push_back({r, c, cell.firstPosition(), 0});
        }
    }
    for (size_t i = 0; i < level.cells.size(); ++i) // a cell ends where the next one's mark stands
        level.cells[i].last = i + 1 < level.cells.size() ? level.cells[i + 1].first - 1 : table->lastPosition();
    // The row definitions and cell placements kept from reading, one entry per row. keptPlan uses
    // them only when both lists match the row count.
    level.kept = f.property(kTableRowsProperty).value<QByteArrayList>();
    level.placed = f.property(kTableCellsProperty).value<QByteArrayList>();
    // Column boundaries: fixed widths as they are, the others share the page.
    const int columns = table->columns();
    const QList<QTextLength> widths = f.columnWidthConstraints();
    // The left edge comes from a kept left value when the format has one, otherwise from the
    // table's left margin in pixels.
    const int left = f.hasProperty(kTableLeftProperty) ? f.intProperty(kTableLeftProperty)
                                                       : qRound(f.leftMargin() * kTwipsPerPixel);
    // The width that percentage and variable columns share, never below 360 twips per column. With
    // left 0 and 3 columns it is 9638. With 30 columns the floor of 10800 wins.
    const int page = qMax(kPageTwips - qMax(0, left), columns * 360);
    std::vector<int> twips(size_t(columns), 0);
    int used = 0, variable = 0;
    // Fixed widths convert from pixels, and percentage widths take their share of page. Variable
    // columns are counted and add 0 to used.
    for (int c = 0; c < columns; ++c) {
        const QTextLength w = widths.value(c);
        if (w.type() == QTextLength::FixedLength)
            twips[size_t(c)] = qRound(w.rawValue() * kTwipsPerPixel);
        else if (w.type() == QTextLength::PercentageLength)
            twips[size_t(c)] = qRound(page * w.rawValue() / 100);
        else
            ++variable;
        used += twips[size_t(c)];
    }
    // bounds[0] is the table's left edge and bounds[c+1] the right edge of column c, so bounds
    // holds columns + 1 entries.
    level.bounds.push_back(left);
    // Each variable column gets an equal share of what the other columns leave, at least 360
    // twips, and every column gets at least 1 twip, so bounds grow strictly. Example: page 9638
    // with one fixed 100-pixel column (1500) and two variable ones: each variable column gets
    // (9638 - 1500) / 2 = 4069.
    for (int c = 0; c < columns; ++c) {
        int w = twips[size_t(c)];
        if (widths.value(c).type() == QTextLength::VariableLength)
            w = qMax(360, (page - used) / qMax(1, variable));
        level.bounds.push_back(level.bounds.back() + qMax(1, w));
    }
    m_levels.push_back(std::move(level));
}

// Ends the current row, then writes each row not yet reached as a row of empty cells, so the RTF
// keeps the table's row count. Then it drops the level. When no row was started (row -1), every
// row is written this way.
void TableWriter::close(QByteArray &out)
{
    Level &level = m_levels.back();
    if (level.row >= 0)
        endRow(level, out);
    for (int r = level.row + 1; r < level.table->rows(); ++r) { // rows that show no cell of their own
        startRow(level, r, out);
        endRow(level, out);
    }
    m_levels.pop_back();
}

// The cell holding `position`, from the one being written on.
size_t TableWriter::cellAt(const Level &level, int position)
{
    // Starts at the current cell, or at the first when no row has started. It stops at the first
    // cell whose last position reaches position, and returns the last cell when none does.
    size_t i = level.row >= 0 ? level.cell : 0;
    while (i + 1 < level.cells.size() && level.cells[i].last < position)
        ++i;
    return i;
}

// Ends the open cell and writes the row changes needed to reach the target's row. It then records
// the target cell's range and advances the row's plan to the slot showing that cell's column,
// writing each skipped slot as an empty cell.
void TableWriter::moveTo(Level &level, size_t index, QByteArray &out)
{
    if (level.cellOpen) { // a cell whose last paragraph was not written
        out += depth(level) > 1 ? "\\nestcell\r\n" : "\\cell\r\n";
        level.cellOpen = false;
        ++level.next;
    }
    const Cell &cell = level.cells.at(index);
    // A row change ends the current row, writes every row in between as a wholly empty row, then
    // starts the target's row.
    if (cell.row != level.row) {
        if (level.row >= 0)
            endRow(level, out);
        for (int r = level.row + 1; r < cell.row; ++r) {
            startRow(level, r, out);
            endRow(level, out);
        }
        startRow(level, cell.row, out);
    }
    level.cell = index;
    level.cellFirst = cell.first;
    level.cellLast = cell.last;
    // children must be ordered by first position for lower_bound. It finds the first nested table
    // that starts at or after the cell's start, and the cell holds tables when that table starts
    // within the cell.
    const auto nested = std::lower_bound(level.children.cbegin(), level.children.cend(), cell.first,
                                         [](QTextFrame *f, int position) { return f->firstPosition() < position; });
    level.cellHasTables = nested != level.children.cend() && (*nested)->firstPosition() <= cell.last;
    // Seeks from next the first unmerged slot for this column. Example: plan
    // [{0,no},{1,merged},{2,no}] with next 1 after column 0 ended, moving to column 2. The search
    // finds slot 2, slot 1 is written empty, and slot 2 opens. If no slot is found, the cell is
    // left unwritten.
    size_t plan = level.next;
    while (plan < level.plan.size() && (level.plan[plan].merged || level.plan[plan].column != cell.column))
        ++plan;
    level.cellWritten = plan < level.plan.size();
    if (!level.cellWritten)
        return;
    for (; level.next < plan; ++level.next)
        emptyCell(level, out);
    level.cellOpen = true;
}

// Resets the row cursor and uses the kept definition when it still fits the table, building one
// otherwise. \trowd is written only at depth 1, because nested rows carry their definition after
// their cells, in endRow.
void TableWriter::startRow(Level &level, int row, QByteArray &out)
{
    level.row = row;
    level.next = 0;
    level.cellOpen = false;
    if (!keptPlan(level, row))
        madePlan(level, row);
    if (depth(level) == 1) {
        out += "\\trowd";
        out += level.definition;
        out += "\r\n";
    }
}

// Fills the row's unwritten plan slots with empty cells so that every defined cell gets its cell
// mark. Then it closes the row: \row at depth 1, or a nested-table properties group holding the
// definition when deeper.
void TableWriter::endRow(Level &level, QByteArray &out)
{
    for (; level.next < level.plan.size(); ++level.next)
        emptyCell(level, out);
    if (depth(level) == 1) {
        out += "\\row\r\n";
    } else {
        out += "{\\*\\nesttableprops\\trowd";
        out += level.definition;
        out += "\\nestrow}{\\nonesttables\\par}\r\n";
    }
}

// A cell that another one shows (merged cells), written empty.
void TableWriter::emptyCell(const Level &level, QByteArray &out) const
{
    // Starts a fresh paragraph with \pard so that no earlier paragraph's properties carry into the
    // filler.
    const int d = depth(level);
    out += "\\pard\\intbl";
    if (d > 1)
        out += "\\itap" + number(d) + "\\nestcell\r\n";
    else
        out += "\\cell\r\n";
}

// The row's definition as read, when the table still has the cells it was
// read with: each cell of the definition shows in its own cell of the table,
// or was merged into another; the table's other cells are empty fillers.
bool TableWriter::keptPlan(Level &level, int row)
{
    // Accepts the kept definition only under all of these conditions: both lists cover every row
    // and this row has entries in both; each placed byte names a column inside the table; each
    // unmerged column is an origin cell shown once; and every origin cell not shown is an empty
    // filler cell.
    QTextTable *table = level.table;
    const int rows = table->rows(), columns = table->columns();
    if (level.kept.size() != rows || level.placed.size() != rows || level.kept.at(row).isEmpty()
        || level.placed.at(row).isEmpty())
        return false;
    std::vector<bool> shown(size_t(columns), false);
    std::vector<PlanCell> plan;
    for (const char b : level.placed.at(row)) {
        // Each placed byte carries a column number, with kCellMerged as a flag bit that is masked
        // off here and tested on the next line.
        const int column = uchar(b) & ~uchar(kCellMerged);
        const bool merged = uchar(b) & uchar(kCellMerged);
        if (column >= columns)
            return false;
        if (!merged) {
            if (!isOrigin(table, table->cellAt(row, column), row, column) || shown[size_t(column)])
                return false;
            shown[size_t(column)] = true;
        }
        plan.push_back({column, merged});
    }
    // A row whose table gained a real cell since reading, or whose filler received text, no longer
    // matches its kept definition, so madePlan builds a new one.
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (!shown[size_t(c)] && isOrigin(table, cell, row, c)
            && (!cell.format().boolProperty(kCellFillerProperty) || cell.firstPosition() != cell.lastPosition()))
            return false;
    }
    level.plan = std::move(plan);
    level.definition.clear();
    // Only after every check passes is the definition rebuilt, by copying the kept bytes through
    // m_appendKept.
    m_appendKept(level.kept.at(row), level.definition);
    return true;
}

// A definition made from the table: a cell per cell of the row, as wide as
// its columns, with its borders (single ones when it has none of its own,
// as in a table made in the editor), background and vertical alignment; a
// cell that spans rows is continued below by cells merged into it.
void TableWriter::madePlan(Level &level, int row)
{
    QTextTable *table = level.table;
    const QTextTableFormat f = table->format();
    QByteArray &d = level.definition;
    d.clear();
    level.plan.clear();
    // The gap comes from the table's padding in pixels, or the default. The first origin cell of
    // the row overrides it with its left padding when it has one.
    int gap = f.cellPadding() > 0 ? qRound(f.cellPadding() * kTwipsPerPixel) : kDefaultGapTwips;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (isOrigin(table, cell, row, c)) {
            const QTextCharFormat cf = cell.format();
            if (cf.hasProperty(QTextFormat::TableCellLeftPadding))
                gap = qRound(cf.doubleProperty(QTextFormat::TableCellLeftPadding) * kTwipsPerPixel);
            break;
        }
    }
    // \trleft is bounds[0], the same origin from which every \cellx below is measured.
    d += "\\trgaph" + number(gap) + "\\trleft" + number(level.bounds.front());
    const Qt::Alignment align = f.alignment();
    if (align & Qt::AlignHCenter)
        d += "\\trqc";
    else if (align & Qt::AlignRight)
        d += "\\trqr";
    // Rows below the table's header row count are marked \trhdr.
    if (row < f.headerRowCount())
        d += "\\trhdr";
    const int columns = table->columns();
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (c > 0 && cell == table->cellAt(row, c - 1))
            continue; // the cell spans this column too
        // vmerge is 1 (\clvmgf) for a cell that starts here and continues in the next row, 0 for
        // one that does neither, and 2 (\clvmrg) for the continuation of a cell from above. The
        // plan marks that continuation as merged, so it is written empty.
        const bool origin = row == 0 || cell != table->cellAt(row - 1, c);
        cellWords(cell, origin ? (cell == table->cellAt(row + 1, c) ? 1 : 0) : 2, d);
        // end is the first column past the cell's horizontal span, so \cellx takes the right bound
        // of its last column. A cell over columns 1 and 2 gets bounds[3].
        int end = c + 1;
        while (end < columns && table->cellAt(row, end) == cell)
            ++end;
        d += "\\cellx" + number(level.bounds.at(size_t(end)));
        level.plan.push_back({c, !origin});
    }
}

// Writes the vertical merge word, then middle or bottom alignment (top writes nothing), the four
// borders and the background. A side with no width property gets a thin single border, and one
// with width zero or less, or style None, gets none. Otherwise it gets its style, its width in
// twips clamped to 1–255 (2 px gives 30), and a colour only when a brush is set.
void TableWriter::cellWords(const QTextTableCell &cell, int vmerge, QByteArray &out)
{
    const QTextCharFormat f = cell.format();
    if (vmerge == 1)
        out += "\\clvmgf";
    else if (vmerge == 2)
        out += "\\clvmrg";
    if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
        const auto va = f.verticalAlignment();
        if (va == QTextCharFormat::AlignMiddle)
            out += "\\clvertalc";
        else if (va == QTextCharFormat::AlignBottom)
            out += "\\clvertalb";
    }
    for (const SideWords &side : kSides) {
        if (!f.hasProperty(side.width)) {
            out += side.word;
            out += "\\brdrs\\brdrw10";
            continue;
        }
        const qreal width = f.doubleProperty(side.width);
        const int style = f.hasProperty(side.style) ? f.intProperty(side.style) : QTextFrameFormat::BorderStyle_Solid;
        if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
            continue;
        out += side.word;
        out += styleWord(style);
        out += "\\brdrw" + number(qBound(1, qRound(width * kTwipsPerPixel), 255));
        const QBrush brush = f.brushProperty(side.brush);
        if (f.hasProperty(side.brush) && brush.style() != Qt::NoBrush)
            out += "\\brdrcf" + number(m_colorIndex(brush.color().rgb()));
    }
    const QBrush background = f.background();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && background.style() != Qt::NoBrush)
        out += "\\clcbpat" + number(m_colorIndex(background.color().rgb()));
}

} // namespace Rtf
