#pragma once
// Numbered and bulleted lists.
//
// A list read from Word's list tables keeps, on its QTextListFormat, its
// {\list ...} definition and its {\listoverride ...} as kept RTF (see
// Kept.h), the Word list it belongs to and its level; what Qt can show of it
// (the number style, the text before and after the number, the indent) is
// set on the format too. Qt numbers a QTextList's items from 1; an item that
// shows another number (a start at 3, "1.2.", a long list's later part) has
// its marker drawn by the editor (PaintListMarkers) instead of Qt.
//
// The numbers every item shows are worked out once per change of the
// document (ListItemText), the way Word numbers: each Word list counts per
// level, a level starts again after an item of a level above it.
#include "platform/rtf/Codec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextListFormat>

#include <functional>

class QFont;
class QPainter;
class QTextBlock;
class QTextDocument;

namespace Rtf {

// --- What a list item shows -----------------------------------------------------

// The number (or bullet, "•") a list item shows, with the text around it
// ("Étape 3 :", "1.2.", "(b)"); empty for a paragraph that is no list item
// or whose level shows no number.
QString ListItemText(const QTextBlock &block);
// The number of a list item at its own level; 0 for a paragraph that is no list item.
int ListItemNumber(const QTextBlock &block);

bool IsBulletStyle(QTextListFormat::Style style);
// True when the list comes from a Word list table (and is written back as one).
inline bool IsWordList(const QTextListFormat &format) { return format.hasProperty(kListDefinitionProperty); }

// Draws the markers that Qt does not draw (see the file comment) for the
// blocks within `area` (document coordinates); `offset` moves the document to
// the painter's coordinates, `text` is the colour of text with no colour of its own.
void PaintListMarkers(QPainter &painter, const QTextDocument &document, const QRectF &area, const QPointF &offset,
                      const QColor &text);

// The block format property, set on list items whose marker the editor
// draws, that keeps Qt from drawing one.
void HideQtMarker(QTextBlockFormat &format);
bool HidesQtMarker(const QTextBlockFormat &format);

// The indent (in steps of `indentWidth`) that a marker needs, a space away from the text.
int MarkerIndent(const QString &marker, const QFont &font, qreal indentWidth);

// --- Word list definitions ------------------------------------------------------

// One level of a Word list (\listlevel).
struct ListLevel {
    int nfc = 0;             // \levelnfc, \levelnfcn: 0 1., 1 I., 2 i., 3 A., 4 a., 22 01., 23 bullet, 255 none
    int start = 1;           // \levelstartat
    QString text;            // \leveltext without its length; characters 0 to 8 stand for the numbers of levels
    int follow = 0;          // \levelfollow: 0 a tab, 1 a space, 2 nothing
    bool legal = false;      // \levellegal: the numbers of the levels above in Arabic figures
    bool noRestart = false;  // \levelnorestart
    bool hasIndent = false;  // \li, \fi given
    int left = 0;
    int first = 0;
};

struct ListDefinition {
    ListLevel levels[9];
};

// The definition a kept {\list ...} group gives, with the changes of a kept
// {\listoverride ...} ({\lfolevel\listoverridestartat ...} and
// \listoverrideformat); both as ListGroupForKeeping made them.
ListDefinition ParseListDefinition(const QByteArray &list, const QByteArray &override);

// A {\list ...} or {\listoverride ...} group as recorded by the reader, its
// level texts rewritten so that they read the same under any code page
// (`codepage` is the document's): \'0N for the numbers, \'hh for the
// Windows-1252 characters of a text in an ANSI font, \uN? for the rest.
QByteArray ListGroupForKeeping(const QByteArray &kept, int codepage);

// The number `n` in a Word number format.
QString LevelNumber(int n, int nfc);
// What Qt shows for the n-th item of a list of this format.
QString QtItemText(const QTextListFormat &format, int n);

// Counts the items of one Word list as Word does.
class ListCounter {
public:
    struct Step {
        int number = 0;
        QString text;          // what the item shows
        bool restarted = false; // its level counts afresh from here
    };
    Step next(const ListDefinition &definition, int level);
    // The text of `level` with the numbers as they stand; `own` replaces that level's own number.
    QString text(const ListDefinition &definition, int level) const;
    int value(const ListDefinition &definition, int level) const;

private:
    int m_value[9] = {};
    bool m_started[9] = {};
};

// --- Reading ----------------------------------------------------------------------

// The Word lists of a document being read: the list table's definitions,
// the overrides that \ls numbers name, and the numbering so far.
class WordLists {
public:
    // A {\list ...} group of \listid `id`, and an override of \ls `ls`, as recorded.
    void addList(int id, const QByteArray &kept, int codepage);
    void addOverride(int ls, int listId, const QByteArray &kept, int codepage);
    bool knows(int ls) const { return m_instances.contains(ls); }

    // The next item of list `ls` at `level`: the format of its level's list
    // (its numbering as it stands: the numbers of the levels above in its
    // prefix), what it shows, and whether its level starts counting afresh.
    struct Item {
        QTextListFormat format;
        QString text;
        bool restarted = false;
    };
    bool next(int ls, int level, Item *item);

private:
    struct Instance {
        int id = 0;
        QByteArray list, override;
        ListDefinition definition;
        ListCounter counter;
    };
    QHash<int, QByteArray> m_lists;     // by \listid
    QHash<int, Instance> m_instances;   // by \ls
};

// The list format of a Word list's level, with the numbers of `counter`.
QTextListFormat WordLevelFormat(const ListDefinition &definition, int level, const ListCounter &counter);

// --- Writing ------------------------------------------------------------------------

// The Word lists of a document being written: numbered 1, 2... in the order
// their items come, whatever their numbers were, so that lists read from
// two documents never share a number.
class ListTableWriter {
public:
    struct Paragraph {
        int ls = 0;
        int level = 0;
        QString text;   // the number as shown
        int follow = 0; // 0 a tab, 1 a space, 2 nothing
        int left = 0;   // \li and \fi, twips
        int first = 0;
    };
    // What a Word list item's paragraph writes.
    Paragraph paragraph(const QTextBlock &block);
    // \listtable and \listoverridetable of the lists numbered so far, their
    // kept RTF made into RTF by `resolve`; empty when there is none.
    QByteArray tables(const std::function<void(const QByteArray &kept, QByteArray &out)> &resolve) const;

private:
    struct Entry {
        QByteArray list, override;
        ListDefinition definition;
    };
    QHash<int, int> m_numbers; // by the list's instance
    QList<Entry> m_entries;
};

} // namespace Rtf
