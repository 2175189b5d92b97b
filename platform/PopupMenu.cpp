/*
 * Lays the menu's visible items out in columns and then draws, hit-tests and navigates them
 * itself, in place of the toolkit's one column. relayout measures each item through the style,
 * splits the items at column-break separators, and caches item rectangles, bar positions and the
 * menu's size in mutable members. m_dirty is set whenever actions change or the menu is shown, so
 * the next query lays out again first. The mouse and key handlers find items through itemAt and
 * the cached columns; select only highlights, while choose hands the item back to QMenu with a
 * Return key so that the toolkit closes the menu and runs it.
 */
#include "platform/PopupMenu.h"

#include <QActionEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <climits>

namespace {
// The dynamic property that tells a column break from a plain separator; addColumnBreak sets it.
const char ColumnBreakProperty[] = "columnBreak";

// Draws the mark of a radio group item as a filled dot; every other primitive, including the marks
// of check items, is left to the base style.
class TMenuMarksStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != PE_IndicatorMenuCheckMark || !item || item->checkType != QStyleOptionMenuItem::Exclusive) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // An unchecked radio item gets no mark at all.
        if (!(item->checked || (option->state & State_On)))
            return;
        const QPalette::ColorRole role = (option->state & State_Selected) ? QPalette::HighlightedText
                                                                          : QPalette::WindowText;
        // The dot is three fifths of the indicator's shorter side, at least 4 pixels: a 16 by 20
        // indicator gives 16 * 3 / 5 = 9.
        const int side = qMax(4, qMin(option->rect.width(), option->rect.height()) * 3 / 5);
        QRectF dot(0, 0, side, side);
        dot.moveCenter(QRectF(option->rect).center());
        // Saved and restored so that the pen and brush set here do not carry over into the rest of
        // the item's drawing.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(role));
        painter->drawEllipse(dot);
        painter->restore();
    }
};
// The room between two columns; the bar stands in its middle.
constexpr int BarGap = 7;
} // namespace

TPopupMenu::TPopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

QAction *TPopupMenu::addColumnBreak()
{
    // A separator, so that selectable and the toolkit skip it as they skip any separator.
    QAction *bar = addSeparator();
    bar->setProperty(ColumnBreakProperty, true);
    return bar;
}

bool TPopupMenu::isColumnBreak(const QAction *action)
{
    // A plain separator is no break: the property must be set and true.
    return action && action->isSeparator() && action->property(ColumnBreakProperty).toBool();
}

// Any added, changed or removed action makes the cached layout stale; a removed action that was
// active is dropped so that nothing stale stays highlighted.
void TPopupMenu::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    m_dirty = true;
    if (event->type() == QEvent::ActionRemoved && activeAction() == event->action())
        setActiveAction(nullptr);
}

void TPopupMenu::showEvent(QShowEvent *event)
{
    // Laid out again on each showing, and the press flag cleared so that the release of the click
    // that opened the menu chooses nothing.
    m_dirty = true;
    m_pressed = false;
    QMenu::showEvent(event);
}

// Fills m_items, m_barX and m_size. It is const, over mutable members, so that sizeHint and the
// other const queries can run it.
void TPopupMenu::relayout() const
{
    // The toolkit measures the items first: the room of the shortcuts and of
    // the icons it then gives every item's drawing.
    const QSize toolkitSize = QMenu::sizeHint();
    m_items.clear();
    m_barX.clear();

    QStyleOption menuOption;
    menuOption.initFrom(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &menuOption, this);
    const int hmargin = style()->pixelMetric(QStyle::PM_MenuHMargin, &menuOption, this);
    const int vmargin = style()->pixelMetric(QStyle::PM_MenuVMargin, &menuOption, this);
    const QMargins margins = contentsMargins();
    // Where the first column's items begin: inside the frame, the style's margins and the contents
    // margins.
    const int left = frame + hmargin + margins.left();
    const int top = frame + vmargin + margins.top();
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, &menuOption, this);

    // One entry per shown item, measured before any x position is known.
    struct Measured {
        QAction *action;
        int width;          // as the toolkit would measure it
        int extra;          // what a bold caption needs more
        int height;
        int column;
    };
    QList<Measured> measured;
    int column = 0;
    // True until the current column has an item: a break at the top or two breaks in a row make no
    // empty column, and separators at the top of a column are dropped.
    bool startOfColumn = true;
    int toolkitColumnWidth = 0;
    int widestMeasured = 0;
    for (QAction *a : actions()) {
        if (!a->isVisible())
            continue;
        if (isColumnBreak(a)) {
            if (!startOfColumn) {
                ++column;
                startOfColumn = true;
            }
            continue;
        }
        if (a->isSeparator() && startOfColumn)
            continue; // no separator at the top of a column
        QStyleOptionMenuItem opt;
        initStyleOption(&opt, a);
        QSize content;
        int extra = 0;
        // A separator gets a token 2 by 2 content size, which the style turns into its own
        // separator size.
        if (a->isSeparator()) {
            content = QSize(2, 2);
        } else {
            const QFontMetrics fm(opt.font);
            QString text = a->text();
            // Text after a tab is the shortcut shown; without a tab the action's own shortcut is
            // used.
            const int tab = text.indexOf(QLatin1Char('\t'));
            QString shortcut = tab >= 0 ? text.mid(tab + 1) : a->shortcut().toString(QKeySequence::NativeText);
            if (tab >= 0)
                text = text.left(tab);
            // Only the caption's width here; the room for shortcuts and icons comes in later
            // through added.
            content.setWidth(fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width());
            content.setHeight(qMax(fm.height(), fontMetrics().height()));
            if (!a->icon().isNull())
                content.setHeight(qMax(content.height(), icon));
            // The default item is drawn bold, so it needs the bold caption's extra width, and for
            // a shortcut the difference in width plus one average character as a gap. A caption 60
            // pixels wide in normal and 66 in bold gives an extra of 6.
            if (a == defaultAction()) {
                QFont boldFont = opt.font;
                boldFont.setBold(true);
                const QFontMetrics bold(boldFont);
                extra = bold.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width()
                        - content.width();
                if (!shortcut.isEmpty())
                    extra += bold.horizontalAdvance(shortcut) - fm.horizontalAdvance(shortcut) + fm.averageCharWidth();
            }
        }
        const QSize size = style()->sizeFromContents(QStyle::CT_MenuItem, &opt, content, this);
        measured.append({a, size.width(), qMax(0, extra), size.height(), column});
        widestMeasured = qMax(widestMeasured, size.width());
        // The width QMenu itself gives the item in its own one-column layout.
        if (!a->isSeparator())
            toolkitColumnWidth = qMax(toolkitColumnWidth, QMenu::actionGeometry(a).width());
        startOfColumn = false;
    }
    // What the toolkit adds to the widest item (the shortcuts' room).
    const int added = qMax(0, toolkitColumnWidth - widestMeasured);
    // The menu does not end on a separator. Every column begins with a non-separator, so no column
    // is emptied by this.
    while (!measured.isEmpty() && measured.last().action->isSeparator())
        measured.removeLast();

    // Column numbers only grow by one and never leave an empty column, so they run from 0 to the
    // last item's column.
    const int columns = measured.isEmpty() ? 0 : measured.last().column + 1;
    QList<int> widths(columns, 0);
    for (const Measured &m : measured)
        widths[m.column] = qMax(widths[m.column], m.width + m.extra + added);
    // With one column the menu is never narrower than the toolkit's own size hint, minus the frame
    // and margins on both sides.
    if (columns == 1)
        widths[0] = qMax(widths[0], toolkitSize.width() - left - (frame + hmargin + margins.right()));

    int x = left;
    int bottom = top;
    int currentColumn = -1;
    int y = top;
    for (const Measured &m : measured) {
        if (m.column != currentColumn) {
            // On each new column x moves past the previous column and the gap, and the bar goes in
            // the gap's middle. With left 4, width 150 and BarGap 7: x becomes 161 and the bar 161
            // - 3 - 1 = 157, drawn there and at 158, inside the gap from 154 to 160.
            if (currentColumn >= 0) {
                x += widths[currentColumn] + BarGap;
                m_barX.append(x - BarGap / 2 - 1);
            }
            currentColumn = m.column;
            y = top;
        }
        m_items.append({m.action, QRect(x, y, widths[m.column], m.height), m.column});
        y += m.height;
        bottom = qMax(bottom, y);
    }
    if (currentColumn >= 0)
        x += widths[currentColumn];
    // The right edge of the last column and the bottom of the tallest column, plus margins and
    // frame on the far sides.
    QSize size(x + hmargin + frame + margins.right(), bottom + vmargin + frame + margins.bottom());
    size = style()->sizeFromContents(QStyle::CT_Menu, &menuOption, size, this);
    m_size = size.expandedTo(minimumSize());
    m_dirty = false;
}

QSize TPopupMenu::sizeHint() const
{
    // Always lays out again, whatever m_dirty says, since the toolkit asks for the size just
    // before showing or resizing the menu.
    relayout();
    return m_size;
}

int TPopupMenu::columnCount() const
{
    if (m_dirty)
        relayout();
    // The last item stands in the last column; an empty menu has 0 columns.
    return m_items.isEmpty() ? 0 : m_items.last().column + 1;
}

int TPopupMenu::columnOf(const QAction *action) const
{
    if (m_dirty)
        relayout();
    for (const Item &item : m_items)
        if (item.action == action)
            return item.column;
    return -1;
}

QRect TPopupMenu::itemRect(const QAction *action) const
{
    if (m_dirty)
        relayout();
    for (const Item &item : m_items)
        if (item.action == action)
            return item.rect;
    return QRect();
}

QAction *TPopupMenu::itemAt(const QPoint &pos) const
{
    if (m_dirty)
        relayout();
    for (const Item &item : m_items)
        if (item.rect.contains(pos))
            return item.action;
    return nullptr;
}

// Paints the whole menu itself, from the cached layout: the panel, each item at its own rectangle,
// the frame, the empty area left over, then the bars between the columns.
void TPopupMenu::paintEvent(QPaintEvent *)
{
    if (m_dirty)
        relayout();
    QPainter p(this);
    // What neither an item nor the frame covers; the style fills only this with its empty-area
    // look.
    QRegion emptyArea(rect());

    QStyleOptionMenuItem menuOpt;
    menuOpt.initFrom(this);
    menuOpt.state = QStyle::State_None;
    menuOpt.checkType = QStyleOptionMenuItem::NotCheckable;
    menuOpt.maxIconWidth = 0;
    menuOpt.reservedShortcutWidth = 0;
    style()->drawPrimitive(QStyle::PE_PanelMenu, &menuOpt, &p, this);

    for (const Item &item : m_items) {
        QStyleOptionMenuItem opt;
        initStyleOption(&opt, item.action);
        opt.rect = item.rect;
        emptyArea -= item.rect;
        // Each item is clipped to its rectangle, so a style that draws past it cannot spill into a
        // neighbour.
        p.setClipRect(item.rect);
        style()->drawControl(QStyle::CE_MenuItem, &opt, &p, this);
    }

    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &menuOpt, this);
    p.setClipping(false);
    // The frame is clipped to four strips along the edges, so that the frame primitive touches
    // only the border.
    if (frame) {
        QRegion border;
        border += QRect(0, 0, frame, height());
        border += QRect(width() - frame, 0, frame, height());
        border += QRect(0, 0, width(), frame);
        border += QRect(0, height() - frame, width(), frame);
        emptyArea -= border;
        p.setClipRegion(border);
        QStyleOptionFrame frameOpt;
        frameOpt.rect = rect();
        frameOpt.palette = palette();
        frameOpt.state = QStyle::State_None;
        frameOpt.lineWidth = frame;
        frameOpt.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_FrameMenu, &frameOpt, &p, this);
    }

    p.setClipRegion(emptyArea);
    menuOpt.menuItemType = QStyleOptionMenuItem::EmptyArea;
    menuOpt.rect = rect();
    menuOpt.menuRect = rect();
    style()->drawControl(QStyle::CE_MenuEmptyArea, &menuOpt, &p, this);

    // The bars between the columns, etched like the separators.
    p.setClipping(false);
    // The bars run from 2 pixels below the top frame to 3 above the bottom one, as a dark line
    // with a light one to its right.
    const int top = frame + 2;
    const int bottom = height() - frame - 3;
    for (int x : std::as_const(m_barX)) {
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(x, top, x, bottom);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, top, x + 1, bottom);
    }
}

bool TPopupMenu::selectable(const QAction *action) const
{
    // A disabled item may still be highlighted when the style allows it, but choose will not run
    // it.
    return action && !action->isSeparator() && action->isVisible()
           && (action->isEnabled() || style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, this));
}

void TPopupMenu::select(QAction *action)
{
    // Anything not selectable clears the highlight; update repaints, as painting is done here and
    // not by QMenu.
    if (!selectable(action))
        action = nullptr;
    if (activeAction() != action)
        setActiveAction(action);
    update();
}

void TPopupMenu::choose(QAction *action)
{
    // Disabled items are never chosen, even where the style lets them be highlighted.
    if (!action || action->isSeparator() || !action->isEnabled())
        return;
    // The toolkit's own way of choosing the current item: the menu closes,
    // the item runs, and exec() returns it.
    setActiveAction(action);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QMenu::keyPressEvent(&enter);
}

void TPopupMenu::mouseMoveEvent(QMouseEvent *event)
{
    // Moves outside the menu are ignored, so the highlight stays where it was.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Over a gap, a separator or a disabled item the highlight is cleared.
    select(itemAt(event->position().toPoint()));
}

void TPopupMenu::mousePressEvent(QMouseEvent *event)
{
    // A press inside the menu is not passed to QMenu.
    if (!rect().contains(event->position().toPoint())) {
        QMenu::mousePressEvent(event); // a click outside closes the menu
        return;
    }
    // Marks a press made inside this menu, which the release below needs.
    m_pressed = true;
    select(itemAt(event->position().toPoint()));
}

void TPopupMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of the click that opened the menu chooses nothing.
    if (!m_pressed)
        return;
    m_pressed = false;
    // A release over a gap, a separator or an item that cannot be chosen leaves the menu open.
    QAction *action = itemAt(event->position().toPoint());
    if (action && selectable(action))
        choose(action);
}

void TPopupMenu::leaveEvent(QEvent *event)
{
    // QMenu may change the active action on leaving; the menu is repainted to show it.
    QMenu::leaveEvent(event);
    update();
}

// The selectable items in layout order: column by column, top to bottom.
QList<QAction *> TPopupMenu::selectableItems() const
{
    if (m_dirty)
        relayout();
    QList<QAction *> out;
    for (const Item &item : m_items)
        if (selectable(item.action))
            out << item.action;
    return out;
}

void TPopupMenu::moveVertically(int step)
{
    const QList<QAction *> items = selectableItems();
    if (items.isEmpty())
        return;
    const int at = items.indexOf(activeAction());
    int next;
    // With nothing selected, Down goes to the first item and Up to the last. Otherwise it wraps,
    // moving on into the next column: with 5 items, Down from index 4 gives (4 + 1 + 5) % 5 = 0.
    if (at < 0)
        next = step > 0 ? 0 : int(items.size()) - 1;
    else
        next = (at + step + int(items.size())) % int(items.size());
    select(items.at(next));
}

void TPopupMenu::moveToColumn(int step)
{
    QAction *current = activeAction();
    const int column = columnOf(current);
    // Nothing highlighted: the left and right keys do nothing.
    if (column < 0)
        return;
    const QRect from = itemRect(current);
    const int target = column + step;
    // The item of the next column beside the current one, else the nearest.
    QAction *best = nullptr;
    int bestDistance = INT_MAX;
    for (const Item &item : std::as_const(m_items)) {
        if (item.column != target || !selectable(item.action))
            continue;
        // Distance between vertical centres. A column out of range has no items, so best stays
        // null and nothing moves; on a tie the earlier, upper item wins.
        const int distance = qAbs(item.rect.center().y() - from.center().y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item.action;
        }
    }
    if (best)
        select(best);
}

bool TPopupMenu::chooseByMnemonic(const QString &typed)
{
    // Only a printable character can be a mnemonic.
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    const QKeySequence letter(typed.left(1).toUpper());
    if (letter.isEmpty())
        return false;
    QList<QAction *> matches;
    for (QAction *a : selectableItems()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
        // QKeySequence::mnemonic gives the underlined letter with Alt; only the key is compared,
        // so the modifier does not matter.
        if (!mnemonic.isEmpty() && mnemonic[0].key() == letter[0].key())
            matches << a;
    }
    if (matches.isEmpty())
        return false;
    if (matches.size() == 1) {
        choose(matches.first());
        return true;
    }
    // Several items share the letter: each press selects the next of them.
    const int at = matches.indexOf(activeAction());
    select(matches.at((at + 1) % matches.size()));
    return true;
}

// The menu handles its own keys; a key it does not use is ignored so that it goes on to the
// parent.
void TPopupMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveVertically(-1);
        break;
    case Qt::Key_Down:
        moveVertically(1);
        break;
    case Qt::Key_Left:
        moveToColumn(-1);
        break;
    case Qt::Key_Right:
        moveToColumn(1);
        break;
    case Qt::Key_Home:
        if (!selectableItems().isEmpty())
            select(selectableItems().first());
        break;
    case Qt::Key_End:
        if (!selectableItems().isEmpty())
            select(selectableItems().last());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // Return with nothing highlighted closes the menu without choosing.
        if (activeAction())
            choose(activeAction());
        else
            hide();
        break;
    case Qt::Key_Space:
        // Space chooses only where the style says it does.
        if (activeAction() && style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, this))
            choose(activeAction());
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        // Control and Meta combinations are never mnemonics and are passed on.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            event->ignore();
            return;
        }
        // With Alt held the platform may give no text: the key names the letter.
        QString typed = event->text();
        // Qt's key codes for A to Z are those of the capital letters, so the code gives the
        // letter.
        if (typed.isEmpty() && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            typed = QChar(event->key());
        if (!chooseByMnemonic(typed)) {
            event->ignore();
            return;
        }
        break;
    }
    event->accept();
}

// The returned style wraps base, which passes to the QProxyStyle.
QStyle *MenuMarksStyle(QStyle *base)
{
    return new TMenuMarksStyle(base);
}
