/*
 * Gives each image-list index an icon: a freedesktop theme name from a table, with a 16 by 16
 * image drawn here by QPainter as the fallback. ImageListIcon asks the theme for the name and
 * passes OwnImage as the fallback, or uses OwnImage alone when the name is empty. OwnImage wraps
 * an OwnImageEngine, which draws its index's image only when a pixmap is first asked for and keeps
 * it in a cache shared by every engine. The engine's pixmap and size answers shrink but never
 * enlarge the image, and disabled and selected looks come from the style.
 */
#include "platform/Icons.h"

#include "platform/Widgets.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

// Indexed by TImageIndex, so the entries must follow the enum's order, one per image; an empty
// entry means the theme is never asked.
const char *const ThemeNames[imgCount] = {
    "document-new",             // imgNew
    "edit-clear",               // imgErase
    "document-save-as",         // imgSaveAs
    "document-save",            // imgSave
    "edit-copy",                // imgCopyMessage
    "preferences-system",       // imgSaveSettings
    "application-exit",         // imgQuit
    "edit-cut",                 // imgCut
    "edit-copy",                // imgCopy
    "edit-paste",               // imgPaste
    "edit-select-all",          // imgSelectAll
    "",                         // imgBold: "G"
    "",                         // imgItalic: "I"
    "",                         // imgUnderline: "S"
    "format-text-strikethrough",// imgStrikeOut
    "format-list-unordered",    // imgBullets
    "format-justify-left",      // imgAlignLeft
    "format-justify-right",     // imgAlignRight
    "format-justify-center",    // imgAlignCenter
    "view-refresh",             // imgRefresh
    "edit-delete",              // imgDelete
    "folder-open",              // imgExplorer
    "format-text-clear",        // imgRemoveStyles (no freedesktop name: ours where missing)
    "insert-text",              // imgInsertMark
    "",                         // imgInsertBox: "[?]"
    "",                         // imgInsertBoxDefault: "[..]"
    "insert-object",            // imgInsertFile
    "list-add",                 // imgAppendFile
    "go-next",                  // imgInsertPhrase
    "view-sort-ascending",      // imgSort
    "edit-clear-all",           // imgPurge
    "document-revert",          // imgRestore
    "help-contents",            // imgHelp
};

// Colours shared by the drawn images: Ink for outlines and letters, Violet for fills and page
// lines, Paper for white areas, Red for crosses and strokes that mark.
const QColor Ink(0x2E, 0x1A, 0x47);
const QColor Violet(0x8E, 0x5B, 0xC7);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Red(0xC0, 0x25, 0x25);

// A sheet of paper with a folded corner and a few lines of text.
void page(QPainter &p, const QRectF &r, bool lines = true)
{
    QPainterPath path;
    // The top-right corner is cut 3 pixels each way.
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawPath(path);
    if (!lines)
        return;
    // Lines start 4 pixels below the top, 2.5 apart, 2 pixels in from each side. For the rect
    // (2.5, 1.5, 11, 13) they fall at y 5.5, 8, 10.5 and 13; 15.5 is past bottom − 1 = 13.5.
    p.setPen(QPen(Violet, 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// A violet rounded body, a paper band over its top 40 percent inset 3 pixels each side, and an ink
// band over its bottom 35 percent inset 4 pixels.
void floppy(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Violet);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(r.left() + 3, r.top(), r.width() - 6, r.height() * 0.4));
    p.setBrush(Ink);
    p.drawRect(QRectF(r.left() + 4, r.bottom() - r.height() * 0.35, r.width() - 8, r.height() * 0.35));
}

// Draws s centred in r in Ink, in DejaVu Sans at the given pixel size, bold unless told otherwise.
void text(QPainter &p, const QRectF &r, const QString &s, int pixels, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(Ink);
    p.drawText(r, Qt::AlignCenter, s);
}

void cross(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// A line ending in two 4-pixel strokes at the tip, each 35 degrees off the line that runs from the
// tip back towards from.
void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &colour)
{
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // back starts at the tip, so setLength and setAngle keep the tip fixed and swing each wing
    // about it.
    const QLineF back(to, from);
    QLineF wing = back;
    wing.setLength(4);
    wing.setAngle(back.angle() + 35);
    p.drawLine(wing);
    wing.setAngle(back.angle() - 35);
    p.drawLine(wing);
}

QPixmap draw(int index)
{
    // Coordinates ending in .5 put 1-pixel strokes on pixel centres, so antialiasing keeps them
    // sharp.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case imgNew:
        page(p, QRectF(2.5, 1.5, 10, 13), false);
        p.setPen(QPen(QColor(0xE0, 0xA0, 0x00), 1.5));
        p.drawLine(QPointF(12, 1), QPointF(12, 7));
        p.drawLine(QPointF(9, 4), QPointF(15, 4));
        break;
    case imgErase:
        page(p, QRectF(2.5, 1.5, 11, 13));
        cross(p, QRectF(5, 5, 6, 6), Red);
        break;
    case imgSaveAs:
        floppy(p, QRectF(1.5, 1.5, 11, 11));
        p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 14), QPointF(14.5, 8.5));
        break;
    case imgSave:
        floppy(p, QRectF(1.5, 1.5, 13, 13));
        break;
    case imgCopyMessage:
        // These cases return another icon's 16-pixel image, and pm is not used.
        return ClipboardIcon().pixmap(16, 16);
    case imgSaveSettings:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Violet);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
        break;
    case imgQuit:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Violet);
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        arrow(p, QPointF(7, 8), QPointF(15, 8), Red);
        break;
    case imgCut:
        p.setPen(QPen(Ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 10, 5, 5));
        p.drawEllipse(QRectF(9.5, 10, 5, 5));
        p.drawLine(QPointF(5.5, 10.5), QPointF(11, 1));
        p.drawLine(QPointF(10.5, 10.5), QPointF(5, 1));
        break;
    case imgCopy:
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case imgPaste:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Violet);
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1.5, 1.5);
        page(p, QRectF(6.5, 5.5, 8, 9.5));
        break;
    case imgSelectAll:
        p.setPen(QPen(Ink, 1, Qt::DashLine));
        p.setBrush(QColor(0xD6, 0xC6, 0xEA));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        break;
    case imgBold: return FormatIcon(QStringLiteral("bold")).pixmap(16, 16);
    case imgItalic: return FormatIcon(QStringLiteral("italic")).pixmap(16, 16);
    case imgUnderline: return FormatIcon(QStringLiteral("underline")).pixmap(16, 16);
    case imgStrikeOut: return FormatIcon(QStringLiteral("strike")).pixmap(16, 16);
    case imgBullets: return FormatIcon(QStringLiteral("bullets")).pixmap(16, 16);
    case imgAlignLeft: return FormatIcon(QStringLiteral("left")).pixmap(16, 16);
    case imgAlignRight: return FormatIcon(QStringLiteral("right")).pixmap(16, 16);
    case imgAlignCenter: return FormatIcon(QStringLiteral("center")).pixmap(16, 16);
    case imgRefresh: {
        p.setPen(QPen(Violet.darker(130), 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at 60 degrees and turns 290
        // counter-clockwise, leaving a 70-degree gap on the right. The head sits near the arc's
        // start, at the top.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Violet.darker(130));
        QPolygonF head;
        head << QPointF(9, 0.5) << QPointF(14, 3.5) << QPointF(9, 6.5);
        p.drawPolygon(head);
        break;
    }
    case imgDelete:
        cross(p, QRectF(3, 3, 10, 10), Red);
        break;
    case imgExplorer:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xE8, 0xC0, 0x50));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case imgRemoveStyles:
        text(p, QRectF(0, 0, 12, 14), QStringLiteral("A"), 12);
        p.setPen(QPen(Red, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        break;
    case imgInsertMark:
        text(p, QRectF(0, 0, 16, 16), QStringLiteral("|"), 14);
        break;
    case imgInsertBox:
        text(p, QRectF(0, 0, 16, 16), QStringLiteral("[?]"), 10);
        break;
    case imgInsertBoxDefault:
        text(p, QRectF(0, 0, 16, 16), QStringLiteral("[..]"), 9);
        break;
    case imgInsertFile:
        page(p, QRectF(5.5, 1.5, 9, 13));
        arrow(p, QPointF(0.5, 8), QPointF(9, 8), Violet.darker(130));
        break;
    case imgAppendFile:
        page(p, QRectF(2.5, 1.5, 9, 12));
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 10), QPointF(12, 15));
        p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
        break;
    case imgInsertPhrase:
        arrow(p, QPointF(2, 8), QPointF(14, 8), Violet.darker(130));
        break;
    case imgSort:
        text(p, QRectF(0, 0, 10, 8), QStringLiteral("A"), 7);
        text(p, QRectF(0, 8, 10, 8), QStringLiteral("Z"), 7);
        arrow(p, QPointF(13, 2), QPointF(13, 14), Violet.darker(130));
        break;
    case imgPurge:
        p.setPen(QPen(Ink, 1));
        for (int y : {3, 7, 11})
            p.drawLine(2, y, 10, y);
        cross(p, QRectF(9, 9, 5, 5), Red);
        break;
    case imgRestore: {
        p.setPen(QPen(Violet.darker(130), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Starts at the bottom (−90 degrees) and turns 230 counter-clockwise, ending upper left;
        // the arrow along the bottom points left.
        p.drawArc(QRectF(3, 3, 11, 10), -90 * 16, 230 * 16);
        arrow(p, QPointF(8, 13), QPointF(3, 13), Violet.darker(130));
        break;
    }
    case imgHelp:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xD6, 0xC6, 0xEA));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        text(p, QRectF(0, 0, 16, 16), QStringLiteral("?"), 11);
        break;
    // An index with no case keeps the transparent pixmap.
    default:
        break;
    }
    // Painting ends before the pixmap is returned.
    p.end();
    return pm;
}

} // namespace

QString ImageThemeName(int index)
{
    // An index outside the table gives an empty name, as an empty entry does, so callers treat
    // both alike.
    return index >= 0 && index < imgCount ? QLatin1String(ThemeNames[index]) : QString();
}

namespace {

// The program's own image at an index, drawn when it is first shown (most
// stand in menus that are not open at start), once for the whole program.
class OwnImageEngine : public QIconEngine {
public:
    explicit OwnImageEngine(int index) : m_index(index) {}

    // A clone keeps only the index; the drawn images live in the cache inside image(), so clones
    // never draw again.
    QIconEngine *clone() const override { return new OwnImageEngine(m_index); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Never larger than the drawn 16 by 16 image: a request of 32 by 32 gives 16 by 16, and
        // one of 8 by 8 gives 8 by 8.
        return image().size().scaled(size, Qt::KeepAspectRatio).boundedTo(image().size());
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pm = image();
        // Only shrinks: the size is bounded by the drawn image, and an empty size keeps the image
        // as drawn.
        if (pm.size() != size && !size.isEmpty())
            pm = pm.scaled(size.boundedTo(pm.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return pm;
        // Disabled and selected looks as the style makes them for any icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    const QPixmap &image() const
    {
        // One slot per index for the whole program, filled at first use. m_index must lie from 0
        // to imgCount − 1, which OwnImage checks before it makes an engine.
        static QPixmap drawn[imgCount];
        if (drawn[m_index].isNull())
            drawn[m_index] = draw(m_index);
        return drawn[m_index];
    }

    // A TImageIndex value: it chooses the case in draw and the slot in the cache.
    int m_index;
};

} // namespace

QIcon OwnImage(int index)
{
    // Outside the list there is a null icon and no engine; QIcon takes ownership of the engine it
    // is given.
    if (index < 0 || index >= imgCount)
        return QIcon();
    return QIcon(new OwnImageEngine(index));
}

QIcon ImageListIcon(int index)
{
    if (index < 0 || index >= imgCount)
        return QIcon();
    const QString name = ImageThemeName(index);
    // fromTheme gives the program's own image where the theme has no icon of that name; an empty
    // name skips the theme entirely.
    return name.isEmpty() ? OwnImage(index) : QIcon::fromTheme(name, OwnImage(index));
}
