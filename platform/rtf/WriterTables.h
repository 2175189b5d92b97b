#pragma once
// Writes a document's tables as RTF rows around the paragraphs of their
// cells: a row's definition (\trowd, the row's and each cell's words, \cellx),
// each cell's paragraphs (\intbl, the last one ended by \cell), then \row. A
// table inside a cell writes its paragraphs with \itapN, ends them with
// \nestcell and its rows with {\*\nesttableprops <definition>\nestrow}.
// Rows read from RTF are written with the definition they were read with;
// other rows with single borders and the table's column widths.
#include <QByteArray>
#include <QByteArrayList>
#include <QTextTableCell>

#include <functional>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextTable;

namespace Rtf {

class TableWriter {
public:
    // `appendKept` writes kept RTF (its colour references as numbers),
    // `colorIndex` gives a colour's number in the colour table.
    TableWriter(const QTextDocument &document, std::function<void(const QByteArray &, QByteArray &)> appendKept,
                std::function<int(QRgb)> colorIndex);

    enum Step {
        Same,  // the paragraph follows the last one in the same cell (or outside tables)
        Moved, // rows or cells were ended or started before it
        Skip,  // the paragraph is not written
    };
    // Before a paragraph: ends and starts the tables, rows and cells between
    // the last paragraph and `block`, calling `beforeWriting` before it writes.
    Step enter(const QTextBlock &block, QByteArray &out, const std::function<void()> &beforeWriting);
    // After the paragraph's \pard: what puts it in its cell.
    void paragraphWords(QByteArray &out) const;
    bool inTable() const { return !m_levels.empty(); }
    // True when `block` is the last paragraph of its cell.
    bool endsCell(const QTextBlock &block) const;
    // The paragraph's end: \par, \cell or \nestcell.
    void paragraphEnd(const QTextBlock &block, QByteArray &out);
    // Ends what is still open at the end of the document.
    void finish(QByteArray &out);

private:
    struct PlanCell {
        int column;
        bool merged; // written as an empty cell: another one shows it
    };
    struct Cell {
        int row, column, first, last; // its place and its first and last positions
    };
    struct Level {
        QTextTable *table = nullptr;
        std::vector<Cell> cells;    // its cells in the document's order
        QByteArrayList kept;        // the rows' definitions as read
        QByteArrayList placed;      // where their cells went
        std::vector<int> bounds;    // column boundaries in twips
        int row = -1;               // the row being written
        QByteArray definition;      // its definition
        std::vector<PlanCell> plan; // its cells
        size_t next = 0;            // the next one to write
        size_t cell = 0;            // the cell whose paragraphs are being written
        int cellFirst = 0, cellLast = -1; // its first and last positions
        bool cellHasTables = false; // it holds tables
        QList<QTextFrame *> children; // the tables in the table's cells
        bool cellOpen = false;
        bool cellWritten = false;   // false for the room a narrower row leaves
    };
    std::vector<QTextTable *> tablesOf(const QTextBlock &block) const;
    bool isOrigin(QTextTable *table, const QTextTableCell &cell, int row, int column) const;
    void open(QTextTable *table);
    void close(QByteArray &out);
    static size_t cellAt(const Level &level, int position);
    void moveTo(Level &level, size_t cell, QByteArray &out);
    void startRow(Level &level, int row, QByteArray &out);
    void endRow(Level &level, QByteArray &out);
    void emptyCell(const Level &level, QByteArray &out) const;
    bool keptPlan(Level &level, int row);
    void madePlan(Level &level, int row);
    void cellWords(const QTextTableCell &cell, int vmerge, QByteArray &out);
    int depth(const Level &level) const;

    const QTextDocument &m_doc;
    std::function<void(const QByteArray &, QByteArray &)> m_appendKept;
    std::function<int(QRgb)> m_colorIndex;
    QList<QTextFrame *> m_tables; // the document's tables, not those in cells
    qsizetype m_nextTable = 0;    // the first of them that does not end before the last block
    std::vector<Level> m_levels; // innermost last
};

} // namespace Rtf
