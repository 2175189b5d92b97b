// Tables: row definitions (\trowd ... \cellx), paragraphs in cells (\intbl,
// \itapN) ended by \cell or \nestcell, rows ended by \row or \nestrow.
//
// A table is built whole when its first paragraph comes. A look ahead over the
// table's tokens finds its rows and the definition of each: the one in force
// at the row's end (Word repeats it there, older writers give it once at the
// start, nested rows give it only at the end). The cell boundaries of all rows
// make one grid; a cell spans the columns between its boundaries, merged cells
// (\clmgf/\clmrg, \clvmgf/\clvmrg) span more. Qt's table is made with all its
// cells at once, spans included, so that a table costs time in proportion to
// its size (Qt's own row and merge operations each cost time in proportion to
// the whole table); the paragraphs then go into the cells as they come.
//
// What Qt does not show (row heights, exact borders and padding, Word's table
// words) is kept: each row's definition as kept RTF in the table's format,
// with where its cells went, written back as read (WriterTables.cpp).
#include "platform/rtf/Codec.h"
#include "platform/rtf/Kept.h"
#include "platform/rtf/Reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>

namespace Rtf {

namespace {

using std::string_view;

constexpr int kMaxLevel = 8;           // tables nested deeper are read into the deepest
constexpr int kMaxColumns = 127;       // a cell's column fits in a byte beside kCellMerged
constexpr int kSnapTwips = 10;         // cell boundaries this close make one column
constexpr int kMaxTwips = 200000;
constexpr int kDefaultCellTwips = 1440;
constexpr int kMaxDepth = 16384;       // as the reader: deeper groups are skipped
constexpr int kMaxRowsRemoved = 16;
constexpr qreal kTwipsPerPixel = 15.0;
constexpr uchar kMerged = uchar(kCellMerged);

enum Side { Top, Left, Bottom, Right, InsideH, InsideV };

struct Border {
    int style = -1; // -1: not given; else a QTextFrameFormat::BorderStyle
    int width = 0;  // twips
    bool thick = false;
    QColor color;
};

struct CellDef {
    int right = 0;
    quint8 hmerge = 0, vmerge = 0; // 1: first of merged cells, 2: merged into the one before
    quint8 valign = 0;             // 0 top, 1 centre, 2 bottom
    Border borders[4];             // top, left, bottom, right
    QColor background, pattern;
    int shading = 0;               // hundredths of a percent of the pattern over the background
    int pad[4] = {-1, -1, -1, -1}; // padding, twips when its unit is 3
    int padUnit[4] = {0, 0, 0, 0};
};

enum class W : quint8 {
    Trowd, Gap, Left, Align, Header, Pad, PadUnit, CellPad, CellPadUnit, RowBorder, CellBorder, Diagonal,
    Style, Thick, Width, Color, HMerge, VMerge, VAlign, Background, Pattern, Shading, Cellx, KeptColor
};
struct WordInfo {
    W w;
    int arg;
};

const WordInfo *lookup(string_view name)
{
    using S = QTextFrameFormat::BorderStyle;
    const auto style = [](S s) { return WordInfo{W::Style, int(s)}; };
    static const std::unordered_map<string_view, WordInfo> words = {
        {"trowd", {W::Trowd, 0}}, {"trgaph", {W::Gap, 0}}, {"trleft", {W::Left, 0}},
        {"trql", {W::Align, Qt::AlignLeft}}, {"trqc", {W::Align, Qt::AlignHCenter}},
        {"trqr", {W::Align, Qt::AlignRight}}, {"trhdr", {W::Header, 0}},
        {"trpaddt", {W::Pad, Top}}, {"trpaddl", {W::Pad, Left}}, {"trpaddb", {W::Pad, Bottom}},
        {"trpaddr", {W::Pad, Right}}, {"trpaddft", {W::PadUnit, Top}}, {"trpaddfl", {W::PadUnit, Left}},
        {"trpaddfb", {W::PadUnit, Bottom}}, {"trpaddfr", {W::PadUnit, Right}},
        // Word writes a cell's top padding as \clpadl and its left one as \clpadt; others do as Word.
        {"clpadl", {W::CellPad, Top}}, {"clpadt", {W::CellPad, Left}}, {"clpadb", {W::CellPad, Bottom}},
        {"clpadr", {W::CellPad, Right}}, {"clpadfl", {W::CellPadUnit, Top}}, {"clpadft", {W::CellPadUnit, Left}},
        {"clpadfb", {W::CellPadUnit, Bottom}}, {"clpadfr", {W::CellPadUnit, Right}},
        {"trbrdrt", {W::RowBorder, Top}}, {"trbrdrl", {W::RowBorder, Left}}, {"trbrdrb", {W::RowBorder, Bottom}},
        {"trbrdrr", {W::RowBorder, Right}}, {"trbrdrh", {W::RowBorder, InsideH}},
        {"trbrdrv", {W::RowBorder, InsideV}},
        {"clbrdrt", {W::CellBorder, Top}}, {"clbrdrl", {W::CellBorder, Left}},
        {"clbrdrb", {W::CellBorder, Bottom}}, {"clbrdrr", {W::CellBorder, Right}},
        {"cldglu", {W::Diagonal, 0}}, {"cldgll", {W::Diagonal, 0}},
        {"brdrs", style(S::BorderStyle_Solid)}, {"brdrsh", style(S::BorderStyle_Solid)},
        {"brdrhair", style(S::BorderStyle_Solid)}, {"brdrframe", style(S::BorderStyle_Solid)},
        {"brdrwavy", style(S::BorderStyle_Solid)}, {"brdrdb", style(S::BorderStyle_Double)},
        {"brdrtriple", style(S::BorderStyle_Double)}, {"brdrwavydb", style(S::BorderStyle_Double)},
        {"brdrdot", style(S::BorderStyle_Dotted)}, {"brdrdash", style(S::BorderStyle_Dashed)},
        {"brdrdashsm", style(S::BorderStyle_Dashed)}, {"brdrdashd", style(S::BorderStyle_DotDash)},
        {"brdrdashdotstr", style(S::BorderStyle_DotDash)}, {"brdrdashdd", style(S::BorderStyle_DotDotDash)},
        {"brdremboss", style(S::BorderStyle_Ridge)}, {"brdrengrave", style(S::BorderStyle_Groove)},
        {"brdrinset", style(S::BorderStyle_Inset)}, {"brdroutset", style(S::BorderStyle_Outset)},
        {"brdrnone", style(S::BorderStyle_None)}, {"brdrnil", style(S::BorderStyle_None)},
        {"brdrtbl", style(S::BorderStyle_None)}, {"brdrth", {W::Thick, 0}},
        {"brdrw", {W::Width, 0}}, {"brdrcf", {W::Color, 0}},
        {"clmgf", {W::HMerge, 1}}, {"clmrg", {W::HMerge, 2}}, {"clvmgf", {W::VMerge, 1}},
        {"clvmrg", {W::VMerge, 2}}, {"clvertalt", {W::VAlign, 0}}, {"clvertalc", {W::VAlign, 1}},
        {"clvertalb", {W::VAlign, 2}}, {"clcbpat", {W::Background, 0}}, {"clcfpat", {W::Pattern, 0}},
        {"clshdng", {W::Shading, 0}}, {"cellx", {W::Cellx, 0}},
        {"trcbpat", {W::KeptColor, 0}}, {"trcfpat", {W::KeptColor, 0}}, {"clcbpatraw", {W::KeptColor, 0}},
        {"clcfpatraw", {W::KeptColor, 0}},
    };
    const auto it = words.find(name);
    return it == words.end() ? nullptr : &it->second;
}

bool startsWith(string_view s, string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The words of row and cell definitions that are kept without being shown.
bool isDefinitionWord(string_view n)
{
    if (startsWith(n, "tr"))
        return n != "truncex" && n != "truncatefontheight";
    return startsWith(n, "cl") || startsWith(n, "tbl") || startsWith(n, "tp") || startsWith(n, "tdfrmtxt")
        || n == "ts" || n == "tabsnoovrlp" || n == "irow" || n == "irowband" || n == "lastrow" || n == "ltrrow"
        || n == "rtlrow" || n == "taprtl";
}

// Border words that describe the border last named (\brdrs, \brdrw...), as
// opposed to those that name a paragraph's or a character's border.
bool isBorderSelector(string_view n)
{
    return n == "brdrt" || n == "brdrb" || n == "brdrl" || n == "brdrr" || n == "brdrbtw" || n == "brdrbar"
        || n == "box" || n == "chbrdr" || startsWith(n, "pgbrdr");
}
bool isBorderWord(string_view n) { return (startsWith(n, "brdr") && !isBorderSelector(n)) || n == "brsp"; }

// A row's definition as the words describe it.
struct RowDef {
    QByteArray kept; // the words after \trowd, as kept RTF
    std::vector<CellDef> cells;
    CellDef next;    // the cell being described, until its \cellx
    Border borders[6];
    int left = 0, gap = 0;
    int pad[4] = {-1, -1, -1, -1}; // \trpaddt, l, b, r
    int padUnit[4] = {0, 0, 0, 0}; // their units: 3 for twips
    Qt::Alignment align = Qt::AlignLeft;
    bool header = false;
    bool keptValid = true;         // false when the reader made cells up
    int target = -1;               // the border \brdr words describe: 0-3 a cell's, 4 a diagonal, 10-15 the row's

    // Takes a word of the definition; false when the word is none.
    bool word(string_view name, const Token &t, const QVector<QColor> &colors);
};

bool RowDef::word(string_view name, const Token &t, const QVector<QColor> &colors)
{
    const WordInfo *info = lookup(name);
    const bool border = info ? (info->w >= W::Style && info->w <= W::Color) : isBorderWord(name);
    if (border ? target < 0 : !info && !isDefinitionWord(name)) {
        if (isBorderSelector(name))
            target = -1;
        return false;
    }
    if (info && info->w == W::Trowd) {
        *this = RowDef();
        kept.reserve(512);
        return true;
    }
    const int v = t.hasParam ? t.param : 0;
    const bool colorWord = info
        && (info->w == W::Color || info->w == W::Background || info->w == W::Pattern || info->w == W::KeptColor);
    const QColor color = colorWord && v > 0 && v < colors.size() ? colors.at(v) : QColor();
    kept += '\\';
    kept.append(name.data(), qsizetype(name.size()));
    if (colorWord)
        kept += ColorRef(color);
    else if (t.hasParam)
        kept += QByteArray::number(t.param);

    Border *b = target >= 10 ? &borders[target - 10] : target >= 0 && target < 4 ? &next.borders[target] : nullptr;
    if (!info) {
        if (border && b && b->style < 0)
            b->style = QTextFrameFormat::BorderStyle_Solid; // a border kind Qt has no drawing for
        return true;
    }
    switch (info->w) {
    case W::Gap: gap = qBound(0, v, 31680); break;
    case W::Left: left = qBound(-kMaxTwips, v, kMaxTwips); break;
    case W::Align: align = Qt::Alignment(info->arg); break;
    case W::Header: header = !t.hasParam || v != 0; break;
    case W::Pad: pad[info->arg] = qBound(0, v, 31680); break;
    case W::PadUnit: padUnit[info->arg] = v; break;
    case W::CellPad: next.pad[info->arg] = qBound(0, v, 31680); break;
    case W::CellPadUnit: next.padUnit[info->arg] = v; break;
    case W::RowBorder: target = 10 + info->arg; break;
    case W::CellBorder: target = info->arg; break;
    case W::Diagonal: target = 4; break;
    case W::Style: if (b) b->style = info->arg; break;
    case W::Thick: if (b) { b->style = QTextFrameFormat::BorderStyle_Solid; b->thick = true; } break;
    case W::Width: if (b) b->width = qBound(0, v, 255); break;
    case W::Color: if (b) b->color = color; break;
    case W::HMerge: next.hmerge = quint8(info->arg); break;
    case W::VMerge: next.vmerge = quint8(info->arg); break;
    case W::VAlign: next.valign = quint8(info->arg); break;
    case W::Background: next.background = color; break;
    case W::Pattern: next.pattern = color; break;
    case W::Shading: next.shading = qBound(0, v, 10000); break;
    case W::Cellx:
        next.right = qBound(-kMaxTwips, v, kMaxTwips);
        if (int(cells.size()) < kMaxColumns)
            cells.push_back(next);
        else
            keptValid = false;
        next = CellDef();
        target = -1;
        break;
    default: break;
    }
    return true;
}

enum class Mark : quint8 { Cell, NestCell, Row, NestRow };

// The table level a cell or row end belongs to; 0: none (a \cell outside any
// table ends a paragraph, as \par).
int markLevel(Mark mark, int itap, int open)
{
    const int any = open > 0 || itap > 0 ? 1 : 0;
    if (mark == Mark::NestCell || mark == Mark::NestRow)
        return itap >= 2 ? itap : any;
    return any;
}

bool visible(const Border &b);

bool isBlank(const char *data, int size) { return std::all_of(data, data + size, [](char c) { return c == ' '; }); }

QTextFrameFormat::BorderStyle qtStyle(int style) { return QTextFrameFormat::BorderStyle(style); }

void setBorder(QTextTableCellFormat &f, Side side, const Border &b)
{
    qreal width = 0;
    if (visible(b)) {
        width = qMax<qreal>(1.0, b.width * (b.thick ? 2 : 1) / kTwipsPerPixel);
        if (b.style == QTextFrameFormat::BorderStyle_Double)
            width = qMax<qreal>(3.0, width);
    }
    const QBrush brush(b.color.isValid() ? b.color : QColor(Qt::black));
    switch (side) {
    case Top:
        f.setTopBorder(width);
        if (width > 0) { f.setTopBorderStyle(qtStyle(b.style)); f.setTopBorderBrush(brush); }
        break;
    case Left:
        f.setLeftBorder(width);
        if (width > 0) { f.setLeftBorderStyle(qtStyle(b.style)); f.setLeftBorderBrush(brush); }
        break;
    case Bottom:
        f.setBottomBorder(width);
        if (width > 0) { f.setBottomBorderStyle(qtStyle(b.style)); f.setBottomBorderBrush(brush); }
        break;
    default:
        f.setRightBorder(width);
        if (width > 0) { f.setRightBorderStyle(qtStyle(b.style)); f.setRightBorderBrush(brush); }
        break;
    }
}

QColor mix(const QColor &background, const QColor &pattern, int shading)
{
    const QColor bg = background.isValid() ? background : QColor(Qt::white);
    const QColor fg = pattern.isValid() ? pattern : QColor(Qt::black);
    const auto channel = [&](int b, int f) { return (b * (10000 - shading) + f * shading) / 10000; };
    return QColor(channel(bg.red(), fg.red()), channel(bg.green(), fg.green()), channel(bg.blue(), fg.blue()));
}

bool visible(const Border &b) { return b.style > QTextFrameFormat::BorderStyle_None; }

// The borders of the cell `index` of a row (top, left, bottom, right): its
// own, else the row's (outer ones at the table's edges, inside ones elsewhere).
std::array<Border, 4> cellBorders(const RowDef &row, int index, int lastIndex, bool firstRow, bool lastRow)
{
    const CellDef &cell = row.cells.at(index);
    const CellDef &last = row.cells.at(lastIndex); // the last of the cells merged with it
    const auto pick = [&](const Border &own, Side outer, bool atEdge, Side inside) {
        return own.style >= 0 ? own : row.borders[atEdge ? outer : inside];
    };
    return {pick(cell.borders[Top], Top, firstRow, InsideH), pick(cell.borders[Left], Left, index == 0, InsideV),
            pick(cell.borders[Bottom], Bottom, lastRow, InsideH),
            pick(last.borders[Right], Right, lastIndex + 1 == int(row.cells.size()), InsideV)};
}

// How Qt shows a cell: its background, vertical alignment and padding.
QTextTableCellFormat cellFormat(const RowDef &row, int index)
{
    const CellDef &cell = row.cells.at(index);
    QTextTableCellFormat f;
    if (cell.valign)
        f.setVerticalAlignment(cell.valign == 1 ? QTextCharFormat::AlignMiddle : QTextCharFormat::AlignBottom);
    if (cell.shading > 0)
        f.setBackground(mix(cell.background, cell.pattern, cell.shading));
    else if (cell.background.isValid())
        f.setBackground(cell.background);
    const auto pad = [&](Side side, int otherwise) {
        const int twips = cell.padUnit[side] == 3 && cell.pad[side] >= 0 ? cell.pad[side]
            : row.padUnit[side] == 3 && row.pad[side] >= 0             ? row.pad[side]
                                                                        : otherwise;
        return twips / kTwipsPerPixel;
    };
    f.setLeftPadding(pad(Left, row.gap));
    f.setRightPadding(pad(Right, row.gap));
    if (const qreal top = pad(Top, 0))
        f.setTopPadding(top);
    if (const qreal bottom = pad(Bottom, 0))
        f.setBottomPadding(bottom);
    return f;
}

// Where a table's cells go on one grid of columns.
struct Layout {
    std::vector<int> bounds; // column boundaries, twips
    struct Cell {
        int row, col, colSpan, rowSpan;
        int def;     // the row's definition cell it shows, -1: a filler
        int lastDef; // the last definition cell merged into it
    };
    std::vector<Cell> cells; // in the order Qt lays them out: by row, then by column
    QByteArrayList plans;    // each row's definition cells: column, kMerged when merged into another
};

// True when Qt, laying the cells out in order each in the first free place,
// puts each where the layout says and fills every place: a table that does
// not would leave Qt's grid inconsistent.
bool fillsTheGrid(const Layout &layout, int rows)
{
    const int columns = int(layout.bounds.size()) - 1;
    std::vector<char> taken(size_t(rows) * size_t(columns), 0);
    size_t place = 0;
    for (const Layout::Cell &cell : layout.cells) {
        while (place < taken.size() && taken[place])
            ++place;
        if (place == taken.size() || int(place / size_t(columns)) != cell.row || int(place % size_t(columns)) != cell.col
            || cell.colSpan < 1 || cell.rowSpan < 1 || cell.col + cell.colSpan > columns || cell.row + cell.rowSpan > rows)
            return false;
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) {
            for (int c = cell.col; c < cell.col + cell.colSpan; ++c) {
                char &t = taken[size_t(r) * size_t(columns) + size_t(c)];
                if (t)
                    return false;
                t = 1;
            }
        }
    }
    return std::all_of(taken.begin(), taken.end(), [](char t) { return t; });
}

// A layout that cannot go wrong, should the other one: each row's cells in
// columns an inch wide, nothing merged.
Layout plainLayout(const std::vector<const RowDef *> &rows)
{
    Layout out;
    int columns = 1;
    for (const RowDef *row : rows)
        columns = qMax(columns, int(row->cells.size()));
    for (int c = 0; c <= columns; ++c)
        out.bounds.push_back(c * kDefaultCellTwips);
    for (int r = 0; r < int(rows.size()); ++r) {
        const int count = int(rows[size_t(r)]->cells.size());
        QByteArray plan;
        for (int c = 0; c < count; ++c) {
            out.cells.push_back({r, c, 1, 1, c, c});
            plan += char(c);
        }
        if (count < columns)
            out.cells.push_back({r, count, columns - count, 1, -1, -1});
        out.plans << plan;
    }
    return out;
}

Layout layOut(const std::vector<const RowDef *> &rows)
{
    Layout out;
    // Each row's cell edges, made increasing.
    std::vector<std::vector<int>> edges(rows.size());
    std::vector<int> all;
    for (size_t r = 0; r < rows.size(); ++r) {
        int x = rows[r]->left;
        edges[r].push_back(x);
        for (const CellDef &c : rows[r]->cells) {
            x = qMax(c.right, x + 1);
            edges[r].push_back(x);
        }
        all.insert(all.end(), edges[r].begin(), edges[r].end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Boundaries closer than the tolerance make one column; a table with more
    // columns than a row can tell takes a wider tolerance.
    std::vector<int> &bounds = out.bounds;
    for (int tolerance = kSnapTwips;; tolerance *= 2) {
        bounds.clear();
        for (const int e : all) {
            if (bounds.empty() || e - bounds.back() > tolerance)
                bounds.push_back(e);
        }
        if (int(bounds.size()) - 1 <= kMaxColumns)
            break;
    }
    if (bounds.size() < 2)
        bounds.push_back(bounds.back() + kDefaultCellTwips);
    const int columns = int(bounds.size()) - 1;
    const auto column = [&](int x) { return int(std::upper_bound(bounds.begin(), bounds.end(), x) - bounds.begin()) - 1; };

    struct Logical {
        int cs, ce, vmerge, def, lastDef;
        bool mergeStart;
    };
    struct Vertical {
        int cell, ce, lastRow;
    };
    std::map<int, Vertical> open; // vertical merges that may go on, by first column
    for (int r = 0; r < int(rows.size()); ++r) {
        const RowDef &d = *rows[r];
        QByteArray plan(qsizetype(d.cells.size()), 0);
        std::vector<Logical> logical;
        for (int i = 0; i < int(d.cells.size()); ++i) {
            const int cs = column(edges[r][i]), ce = qMin(column(edges[r][i + 1]), columns);
            const CellDef &c = d.cells[i];
            if (ce <= cs) { // a cell narrower than a column joins a neighbour
                plan[i] = char((logical.empty() ? qMin(cs, columns - 1) : logical.back().cs) | kMerged);
                continue;
            }
            if (c.hmerge == 2 && !logical.empty() && logical.back().mergeStart) {
                logical.back().ce = ce;
                logical.back().lastDef = i;
                plan[i] = char(logical.back().cs | kMerged);
                continue;
            }
            logical.push_back({cs, ce, c.vmerge, i, i, c.hmerge == 1});
            plan[i] = char(cs);
        }
        if (logical.empty()) { // every cell joined another: the first one shows them
            const int cs = qMin(column(edges[r].front()), columns - 1);
            logical.push_back({cs, cs + 1, 0, 0, int(d.cells.size()) - 1, false});
            plan.fill(char(cs | kMerged));
            plan[0] = char(cs);
        }
        const auto filler = [&](int cs, int ce) {
            if (ce > cs)
                out.cells.push_back({r, cs, ce - cs, 1, -1, -1});
        };
        filler(0, logical.front().cs);
        for (const Logical &l : logical) {
            if (l.vmerge == 2) {
                const auto it = open.find(l.cs);
                if (it != open.end() && it->second.ce == l.ce && it->second.lastRow == r - 1) {
                    ++out.cells[size_t(it->second.cell)].rowSpan;
                    it->second.lastRow = r;
                    plan[l.def] = char(l.cs | kMerged);
                    continue;
                }
            }
            if (l.vmerge)
                open[l.cs] = {int(out.cells.size()), l.ce, r};
            else
                open.erase(l.cs);
            out.cells.push_back({r, l.cs, l.ce - l.cs, 1, l.def, l.lastDef});
        }
        filler(logical.back().ce, columns);
        out.plans << plan;
    }
    if (!fillsTheGrid(out, int(rows.size())))
        out = plainLayout(rows);
    return out;
}

QTextTableFormat tableFormat(const Layout &layout, const std::vector<const RowDef *> &rows)
{
    const std::vector<int> &bounds = layout.bounds;
    QTextTableFormat f;
    QList<QTextLength> widths;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        widths << QTextLength(QTextLength::FixedLength, (bounds[i + 1] - bounds[i]) / kTwipsPerPixel);
    f.setColumns(int(widths.size()));
    f.setColumnWidthConstraints(widths);
    f.setBorder(0);
    f.setCellSpacing(0);
    f.setCellPadding(0);
    const RowDef &first = *rows.front();
    f.setAlignment(first.align);
    if (bounds.front() > 0 && first.align == Qt::AlignLeft)
        f.setLeftMargin(bounds.front() / kTwipsPerPixel);
    int header = 0;
    while (header < int(rows.size()) && rows[size_t(header)]->header)
        ++header;
    if (header > 0)
        f.setHeaderRowCount(header);
    QByteArrayList kept;
    for (const RowDef *row : rows)
        kept << (row->keptValid ? row->kept : QByteArray());
    f.setProperty(kTableRowsProperty, QVariant::fromValue(kept));
    f.setProperty(kTableCellsProperty, QVariant::fromValue(layout.plans));
    f.setProperty(kTableLeftProperty, bounds.front());
    return f;
}

} // namespace

struct Reader::ScannedRow {
    RowDef def;
};

struct Reader::Tables {
    RowDef defs[kMaxLevel + 1]; // the row definition in force at each level
    struct Open {
        QTextTable *table = nullptr;
        QByteArrayList plans;
        int rows = 0;
        int row = 0;            // the row being read
        int def = 0;            // its cell being read
        int cellFirst = -1;     // where that cell's first paragraph starts
        bool appending = false; // that cell's text goes after another cell's (merged cells)
    };
    std::vector<Open> open;     // innermost last

    static QTextTable *build(QTextCursor &cursor, const std::vector<ScannedRow> &rows);
};

void Reader::TablesDeleter::operator()(Tables *tables) const
{
    delete tables;
}

Reader::Tables &Reader::tables()
{
    if (!m_tables)
        m_tables.reset(new Tables);
    return *m_tables;
}

// Qt lays a table's cells out in order, each in the first place free, its
// spans taking the places after it: a table of one row of all the cells,
// given their spans before Qt first looks at it, then the columns, is the
// whole table at once. A cell's format is the character format of its first
// paragraph's mark.
QTextTable *Reader::Tables::build(QTextCursor &cursor, const std::vector<ScannedRow> &scanned)
{
    std::vector<const RowDef *> rows;
    for (const ScannedRow &row : scanned)
        rows.push_back(&row.def);
    const Layout layout = layOut(rows);
    const std::vector<Layout::Cell> &cells = layout.cells;
    const int columns = int(layout.bounds.size()) - 1, count = int(rows.size());
    std::vector<std::array<Border, 4>> borders(cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        const Layout::Cell &cell = cells[k];
        if (cell.def >= 0)
            borders[k] = cellBorders(*rows[size_t(cell.row)], cell.def, cell.lastDef, cell.row == 0,
                                     cell.row + cell.rowSpan == count);
    }
    QTextTable *table = cursor.insertTable(1, int(cells.size()));
    const int first = cursor.position();
    QTextCursor c(cursor.document());
    // Each edge is drawn once (Qt lays out tables without collapsed borders
    // twice as fast): by the cell below or right of it, with its own border,
    // else its neighbour's; the table's right and bottom edges by the cells
    // along them. `above` and `here` tell the cell over each column.
    std::vector<int> coverCell(size_t(columns), -1), coverUntil(size_t(columns), -1);
    std::vector<int> above(size_t(columns), -1), here(size_t(columns), -1);
    size_t k = 0;
    for (int r = 0; r < count; ++r) {
        for (int col = 0; col < columns; ++col)
            here[size_t(col)] = coverUntil[size_t(col)] >= r ? coverCell[size_t(col)] : -1;
        const size_t rowStart = k;
        for (; k < cells.size() && cells[k].row == r; ++k) {
            for (int col = cells[k].col; col < cells[k].col + cells[k].colSpan; ++col) {
                here[size_t(col)] = coverCell[size_t(col)] = int(k);
                coverUntil[size_t(col)] = r + cells[k].rowSpan - 1;
            }
        }
        for (size_t i = rowStart; i < k; ++i) {
            const Layout::Cell &cell = cells[i];
            const std::array<Border, 4> &own = borders[i];
            QTextTableCellFormat f;
            if (cell.def >= 0)
                f = cellFormat(*rows[size_t(r)], cell.def);
            else
                f.setProperty(kCellFillerProperty, true);
            const int up = r > 0 ? above[size_t(cell.col)] : -1;
            const int left = cell.col > 0 ? here[size_t(cell.col - 1)] : -1;
            setBorder(f, Top, visible(own[Top]) || up < 0 ? own[Top] : borders[size_t(up)][Bottom]);
            setBorder(f, Left, visible(own[Left]) || left < 0 ? own[Left] : borders[size_t(left)][Right]);
            setBorder(f, Right, cell.col + cell.colSpan == columns ? own[Right] : Border());
            setBorder(f, Bottom, cell.row + cell.rowSpan == count ? own[Bottom] : Border());
            f.setTableCellColumnSpan(cell.colSpan);
            f.setTableCellRowSpan(cell.rowSpan);
            c.setPosition(first + int(i));
            c.setBlockCharFormat(f);
        }
        std::swap(above, here);
    }
    table->setFrameFormat(tableFormat(layout, rows));
    return table;
}

// --- Words -------------------------------------------------------------------

bool Reader::tableWord(const Token &t)
{
    const string_view name(t.data, size_t(t.size));
    State &s = state();
    if (name == "intbl") {
        s.para.itap = qMax(s.para.itap, 1);
        return true;
    }
    if (name == "itap") {
        s.para.itap = qBound(0, t.hasParam ? t.param : 1, kMaxLevel);
        return true;
    }
    if (name == "cell" || name == "nestcell") {
        if (s.dest == Dest::Text)
            tableCell(name.size() > 4);
        return true;
    }
    if (name == "row" || name == "nestrow") {
        if (s.dest == Dest::Text)
            tableRow(name.size() > 3);
        return true;
    }
    if (s.dest != Dest::Text)
        return false;
    // A row's paragraphs follow its definition, with or without \intbl; a
    // nested row's definition ({\*\nesttableprops ...}) stands among them.
    if (name == "trowd")
        s.para.itap = qMax(s.para.itap, 1);
    const int level = qMax(1, s.para.itap);
    if (level <= m_tableLevel) // the look ahead read the definitions of the open table's rows
        return isDefinitionWord(name) || isBorderWord(name) || lookup(name);
    return tables().defs[level].word(name, t, m_colors);
}

// Text at another table level than the cursor's: blanks between rows are
// dropped, other text opens or closes tables.
bool Reader::cellText(const char *data, int size)
{
    if (state().para.itap < m_tableLevel && isBlank(data, size))
        return false;
    syncTables();
    return true;
}

void Reader::syncTables()
{
    reachTableLevel(state().para.itap, TableEvent::Content);
}

void Reader::reachTableLevel(int level, TableEvent first)
{
    while (m_tableLevel > level)
        closeTable();
    while (m_tableLevel < level)
        openTable(m_tableLevel + 1, m_tableLevel + 1 == level ? first : TableEvent::Content);
}

void Reader::tableCell(bool nested)
{
    const int level = markLevel(nested ? Mark::NestCell : Mark::Cell, state().para.itap, m_tableLevel);
    if (level == 0) {
        endParagraph();
        return;
    }
    reachTableLevel(level, TableEvent::CellEnd);
    // The mark ends a cell of the open table: what its paragraph holds is
    // the cell's, though the paragraph said it stood outside ("\itap0").
    if (state().para.itap < level)
        state().para.itap = level;
    // Words kept in the cell's text stay in the cell.
    if (!m_keptWords.isEmpty())
        startRun();
    if (m_tables->open.empty())
        return;
    Tables::Open &o = m_tables->open.back();
    flushRun();
    if (!o.appending) {
        if (m_pendingBreak)
            newBlock(); // "text\par\cell": the cell ends with an empty paragraph
        applyParagraph();
    } else if (m_blockHasText) {
        applyParagraph();
    }
    ++o.def;
    enterCell();
}

void Reader::tableRow(bool nested)
{
    const int level = markLevel(nested ? Mark::NestRow : Mark::Row, state().para.itap, m_tableLevel);
    if (level == 0)
        return;
    reachTableLevel(level, TableEvent::RowEnd);
    Tables::Open &o = m_tables->open.back();
    flushRun();
    if (m_blockHasText) { // text after the row's last \cell: a cell of its own
        applyParagraph();
        ++o.def;
    }
    ++o.row;
    o.def = 0;
    if (o.row < o.rows)
        enterCell();
    else
        closeTable();
}

// Puts the cursor where the current cell's text goes: into its own cell, or
// after the text of the cell it was merged into.
void Reader::enterCell()
{
    Tables::Open &o = m_tables->open.back();
    const QByteArray &plan = o.plans.at(o.row);
    int column = 0;
    bool merged = true; // a cell beyond the row's definition joins its last cell
    if (o.def < plan.size()) {
        column = uchar(plan.at(o.def)) & ~kMerged;
        merged = uchar(plan.at(o.def)) & kMerged;
    } else if (!plan.isEmpty()) {
        column = uchar(plan.back()) & ~kMerged;
    }
    const QTextTableCell cell = o.table->cellAt(o.row, column);
    o.appending = merged;
    m_blockHasText = false;
    if (merged) {
        m_cursor.setPosition(cell.lastPosition());
        m_pendingBreak = true;
        o.cellFirst = -1;
        return;
    }
    o.cellFirst = cell.firstPosition();
    m_cursor.setPosition(o.cellFirst);
    m_pendingBreak = false;
    m_blockOwned = true;
    m_blockFormat = QTextBlockFormat(); // as Qt makes a cell's paragraph
    m_blockCharFormat = QTextCharFormat(); // the cell's format, unlike any paragraph's
}

void Reader::openTable(int level, TableEvent first)
{
    // The paragraph the table interrupts ends where it starts; the table goes
    // right after the last paragraph (in an empty one at the start of the
    // document or of a cell: Qt keeps a paragraph before every table).
    flushRun();
    if (m_blockHasText && !m_pendingBreak) {
        applyParagraph();
    } else if (!m_pendingBreak && m_cursor.block().length() == 1) {
        QTextBlockFormat placeholder = m_cursor.blockFormat();
        placeholder.setProperty(kTablePlaceholderProperty, true);
        m_cursor.setBlockFormat(placeholder);
    }
    m_pendingBreak = false;
    m_blockHasText = false;
    const std::vector<ScannedRow> rows = scanTable(level, first);
    QTextTable *table = Tables::build(m_cursor, rows);
    tables().open.push_back({table, table->format().property(kTableCellsProperty).value<QByteArrayList>(),
                             int(rows.size())});
    ++m_tableLevel;
    enterCell();
}

void Reader::closeTable()
{
    Tables::Open o = m_tables->open.back();
    flushRun();
    if (m_blockHasText)
        applyParagraph();
    // Rows the look ahead saw and the reading did not reach (it cannot tell
    // all the ways a file goes wrong) go, when they are few: Qt's removal of
    // several rows at once leaves cells spanning them inconsistent, that of
    // the last row costs time in proportion to the table. More stay, empty.
    int used = o.row;
    if (o.row < o.rows) {
        const QByteArray &plan = o.plans.at(o.row);
        const QTextTableCell cell = o.table->cellAt(o.row, plan.isEmpty() ? 0 : uchar(plan.front()) & ~kMerged);
        if (o.def > 0 || cell.firstCursorPosition() != cell.lastCursorPosition())
            ++used;
    }
    used = qMax(used, 1);
    if (used < o.rows && o.rows - used <= kMaxRowsRemoved) {
        for (int rows = o.rows; rows > used; --rows)
            o.table->removeRows(rows - 1, 1);
        QTextTableFormat f = o.table->format();
        for (const int id : {kTableRowsProperty, kTableCellsProperty}) {
            QByteArrayList list = f.property(id).value<QByteArrayList>();
            list.resize(used);
            f.setProperty(id, QVariant::fromValue(list));
        }
        o.table->setFormat(f);
    }
    m_tables->open.pop_back();
    --m_tableLevel;
    m_cursor.setPosition(o.table->lastPosition() + 1);
    m_pendingBreak = false;
    m_blockHasText = false;
    m_blockOwned = m_cursor.block().length() == 1;
    m_blockFormat = m_cursor.blockFormat();
    m_blockCharFormat = m_cursor.blockCharFormat();
}

void Reader::endTables()
{
    while (m_tableLevel > 0)
        closeTable();
}

// A table cell's first paragraph mark is the cell itself: its character
// format carries the cell's, which it keeps. That format shows only in an
// empty paragraph (its height) and in a list item's bullet: another
// paragraph leaves it as it is, as it does after a table (the table's end mark).
void Reader::setBlockCharFormat(const QTextCharFormat &format)
{
    const QTextBlock block = m_cursor.block();
    if (m_tableLevel > 0 && block.position() == m_tables->open.back().cellFirst && block.length() > 1
        && listKindOf(state().para) == ListKind::None)
        return;
    const QTextCharFormat old = block.charFormat();
    if (old.objectIndex() < 0) {
        m_cursor.setBlockCharFormat(format);
        return;
    }
    if (block.length() > 1 && listKindOf(state().para) == ListKind::None)
        return;
    QTextCharFormat f = format;
    f.clearProperty(QTextFormat::BackgroundBrush);
    f.clearProperty(QTextFormat::TextVerticalAlignment);
    const QMap<int, QVariant> properties = old.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const int id = it.key();
        if ((id >= QTextFormat::TableCellRowSpan && id < 0x4900) || id == QTextFormat::ObjectType
            || id == QTextFormat::BackgroundBrush || id == QTextFormat::TextVerticalAlignment
            || (id >= kTableRowsProperty && id <= QTextFormat::UserProperty + 39))
            f.setProperty(id, it.value());
    }
    m_cursor.setBlockCharFormat(f);
}

// --- Look ahead --------------------------------------------------------------

// The rows of the table that starts at the current token, at `level`, with
// the definition in force at the end of each; `first` is what the current
// token did. Follows groups, destinations and paragraph properties as the
// reader does, and ends where text or a paragraph end comes outside the table.
std::vector<Reader::ScannedRow> Reader::scanTable(int level, TableEvent first)
{
    std::vector<ScannedRow> rows;
    RowDef def = tables().defs[level];
    RowDef inForce = def; // at the last row's end, where the reader closes the table
    int cellEnds = 0;
    bool open = false;
    const auto endRow = [&] {
        inForce = def;
        rows.push_back({def});
        RowDef &d = rows.back().def;
        if (d.cells.empty()) { // no \cellx: as many cells as the row has, an inch wide
            for (int i = 0; i < qBound(1, cellEnds, kMaxColumns); ++i) {
                d.cells.emplace_back();
                d.cells.back().right = d.left + (i + 1) * kDefaultCellTwips;
            }
            d.keptValid = false;
        }
        cellEnds = 0;
        open = false;
    };
    // False once the table is over.
    const auto event = [&](TableEvent e, int at) {
        if (at < level) {
            if (open)
                endRow();
            return false;
        }
        if (at == level) {
            if (e == TableEvent::RowEnd) {
                endRow();
            } else {
                open = true;
                cellEnds += e == TableEvent::CellEnd;
            }
        }
        return true;
    };
    event(first, level);

    struct Frame {
        Dest dest;
        int itap;
        bool field; // in a field's group: its words are the field's, kept with it, not the row's
        bool fieldPrefix; // and before its result, where no cell or row ends either
    };
    std::vector<Frame> stack;
    stack.reserve(m_stack.size() + 32);
    for (const State &s : std::as_const(m_stack))
        stack.push_back({s.dest, s.para.itap, false, false});
    int overflow = 0;
    bool ignorable = false, opened = false, going = true;
    Tokenizer tokens = *m_tokens;
    for (Token t = tokens.next(); going && t.kind != Token::End; t = tokens.next()) {
        const bool justOpened = opened;
        opened = false;
        if (overflow > 0 && t.kind != Token::GroupStart && t.kind != Token::GroupEnd)
            continue;
        Frame &f = stack.back();
        switch (t.kind) {
        case Token::GroupStart:
            ignorable = false;
            opened = true;
            if (stack.size() >= size_t(kMaxDepth))
                ++overflow;
            else
                stack.push_back(Frame(f));
            break;
        case Token::GroupEnd:
            ignorable = false;
            if (overflow > 0) {
                --overflow;
                break;
            }
            stack.pop_back();
            going = stack.size() > 1; // the document's group closes
            break;
        case Token::ControlSymbol:
            if (t.param == '*') {
                ignorable = true;
                opened = justOpened;
            } else if (f.dest == Dest::Text && (t.param == '\\' || t.param == '{' || t.param == '}' || t.param == '~'
                                               || t.param == '_' || t.param == '\t')) {
                going = event(TableEvent::Content, f.itap);
            }
            break;
        case Token::ControlWord: {
            if (f.dest == Dest::Skip)
                break;
            const string_view word(t.data, size_t(t.size));
            if (!justOpened && (startsWith(word, "cl") || startsWith(word, "brdr"))) { // most words of a table
                if (f.dest == Dest::Text && !f.field && qMax(1, f.itap) == level)
                    def.word(word, t, m_colors);
                break;
            }
            if (word == "field" && f.dest == Dest::Text) {
                f.field = f.fieldPrefix = true;
                break;
            }
            Dest d = Dest::Text;
            const WordRole role = wordRole(t, &d);
            if (justOpened && ignorable) {
                ignorable = false;
                if (role != WordRole::Destination) {
                    f.dest = Dest::Skip;
                    break;
                }
            }
            if (role == WordRole::Destination) {
                if (d == Dest::Picture && f.dest == Dest::Text) // content, whatever its groups hold
                    going = event(TableEvent::Content, f.itap);
                if (d != Dest::Text || f.dest == Dest::Text || f.dest == Dest::Upr)
                    f.dest = d;
                if (d == Dest::Text)
                    f.fieldPrefix = false; // a field's result
            } else if (role == WordRole::Pard) {
                f.itap = 0;
            } else if (role == WordRole::Content) {
                if (f.dest == Dest::Text)
                    going = event(TableEvent::Content, f.itap);
            } else if (role == WordRole::Unknown) {
                const string_view name(t.data, size_t(t.size));
                if (name == "intbl") {
                    f.itap = qMax(f.itap, 1);
                } else if (name == "itap") {
                    f.itap = qBound(0, t.hasParam ? t.param : 1, kMaxLevel);
                } else if (name == "cell" || name == "nestcell") {
                    if (f.dest == Dest::Text && !f.fieldPrefix)
                        going = event(TableEvent::CellEnd,
                                      markLevel(name.size() > 4 ? Mark::NestCell : Mark::Cell, f.itap, level));
                } else if (name == "row" || name == "nestrow") {
                    if (f.dest == Dest::Text && !f.fieldPrefix)
                        going = event(TableEvent::RowEnd,
                                      markLevel(name.size() > 3 ? Mark::NestRow : Mark::Row, f.itap, level));
                } else if (f.dest == Dest::Text && !f.field) {
                    if (name == "trowd")
                        f.itap = qMax(f.itap, 1);
                    if (qMax(1, f.itap) == level)
                        def.word(name, t, m_colors);
                }
            }
            break;
        }
        case Token::Text:
            if (f.dest == Dest::Text && !isBlank(t.data, t.size))
                going = event(TableEvent::Content, f.itap);
            break;
        case Token::HexByte:
            if (f.dest == Dest::Text)
                going = event(TableEvent::Content, f.itap);
            break;
        default:
            break;
        }
    }
    if (open)
        endRow();
    if (rows.empty())
        endRow();
    m_tables->defs[level] = inForce;
    return rows;
}

} // namespace Rtf
