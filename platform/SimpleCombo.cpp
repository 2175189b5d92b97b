/*
 * Builds a combo from a QLineEdit, an arrow QToolButton and a ComboList, and applyStyle moves the
 * list between the widget's own layout (simple style) and a Qt::Popup frame (drop-down). User
 * actions all go through userSelect, which selects the row, copies its text into the edit line and
 * emits OnClick and OnChange. Calls from the program go through selectQuietly, which touches only
 * the list's selection. Key presses of the edit line and of the pop-up are caught by eventFilter
 * and become moveSelection or drop-down toggling, while typed text is matched by prefix in
 * onTextEdited. Focus changes across the whole application are watched so that OnExit goes out
 * when the focus leaves the combo for another widget of the same window.
 */
#include "platform/SimpleCombo.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// At most this many rows show in the pop-up; a longer list scrolls inside it.
constexpr int kDropDownRows = 8;

// Rows of the height the combo asks for, or of the font's when it asks none.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const TJvComboBox *combo, QObject *parent)
        : QStyledItemDelegate(parent), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced; the width stays as the style computed it.
        if (m_combo->ItemHeight() > 0)
            size.setHeight(m_combo->ItemHeight());
        return size;
    }

private:
    // Read on every size query, so a later SetItemHeight takes effect once the list lays out its
    // items again.
    const TJvComboBox *m_combo;
};

} // namespace

// The combo's list: it never takes the keyboard focus (a press gives it to
// the edit line, as the combo is one control for the focus), and a left
// press on an entry is the user's selection.
class ComboList : public QListWidget {
public:
    explicit ComboList(TJvComboBox *owner)
        : QListWidget(owner), m_owner(owner)
    {
        setFocusPolicy(Qt::NoFocus);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setContextMenuPolicy(Qt::NoContextMenu);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Uniform sizes let the view measure one row for all of them, which matches RowDelegate
        // giving every row the same height.
        setUniformItemSizes(true);
        setItemDelegate(new RowDelegate(owner, this));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->m_edit->setFocus(Qt::MouseFocusReason);
        const QModelIndex index = indexAt(event->position().toPoint());
        // Remembered for the release: only a left press that landed on an entry closes the
        // drop-down, so a press on empty space or a right press leaves it open.
        m_pressedOnItem = event->button() == Qt::LeftButton && index.isValid();
        if (m_pressedOnItem)
            m_owner->userSelect(index.row());
        // A right press on an entry selects it: the pop-up menu that follows
        // acts on the entry under the pointer.
        else if (event->button() == Qt::RightButton && index.isValid())
            m_owner->userSelect(index.row());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_pressedOnItem)
            m_owner->SetDroppedDown(false);
        m_pressedOnItem = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves with a button held are swallowed so that dragging over entries cannot select them
        // without userSelect (no text copied, no signals); plain hovering goes to the list as
        // usual.
        if (event->buttons() == Qt::NoButton)
            QListWidget::mouseMoveEvent(event);
        else
            event->accept();
    }
    // The second press of a double click selects like the first one.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !index.isValid())
            return;
        // The first press of the double click has already selected the row, so this test keeps
        // OnClick and OnChange from going out twice.
        if (index.row() != m_owner->ItemIndex())
            m_owner->userSelect(index.row());
        emit m_owner->OnDblClick();
    }

private:
    TJvComboBox *m_owner;
    bool m_pressedOnItem = false;
};

TJvComboBox::TJvComboBox(QWidget *parent)
    : QWidget(parent)
{
    // A combo made without a style starts in the simple style, with the list shown under the edit
    // line.
    init(csSimple);
}

TJvComboBox::TJvComboBox(Style style, QWidget *parent)
    : QWidget(parent)
{
    init(style);
}

void TJvComboBox::init(Style style)
{
    m_edit = new QLineEdit(this);
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter sees the edit line's key presses before the line does; see eventFilter.
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    // The list starts as a child of the combo; applyStyle decides whether it stays in the layout
    // or moves into the pop-up.
    m_list = new ComboList(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    layout->addLayout(row);

    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    connect(m_edit, &QLineEdit::textEdited, this, &TJvComboBox::onTextEdited);
    connect(m_button, &QToolButton::clicked, this, [this] {
        m_edit->setFocus(Qt::MouseFocusReason);
        SetDroppedDown(!IsDroppedDown());
    });
    // Focus is watched application-wide rather than on the edit line alone; onFocusChanged
    // compares ownership on both sides of each change.
    connect(qApp, &QApplication::focusChanged, this, &TJvComboBox::onFocusChanged);

    m_style = style;
    // m_style is set before applyStyle, so a drop-down combo builds its pop-up at once while a
    // simple one never makes it.
    applyStyle();
}

// The pop-up window of a drop-down list, made when first needed: the
// simple-style lists, most of the window's, never need one.
QFrame *TJvComboBox::popup()
{
    if (!m_popup) {
        // Qt::Popup makes the frame a separate top-level window that closes when the user clicks
        // outside it; as a child of the combo it is deleted along with the combo.
        m_popup = new QFrame(this, Qt::Popup);
        // The pop-up takes the combo's font and palette, so rows look the same in both styles.
        m_popup->setAttribute(Qt::WA_WindowPropagation);
        // Key presses reaching the pop-up go through eventFilter too, which closes it on Return,
        // Enter or Escape and swallows every other key.
        m_popup->installEventFilter(this);
        auto *popupLayout = new QVBoxLayout(m_popup);
        popupLayout->setContentsMargins(0, 0, 0, 0);
    }
    return m_popup;
}

void TJvComboBox::SetStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    applyStyle();
}

// Puts the list below the edit line (simple) or into the pop-up (drop-down).
void TJvComboBox::applyStyle()
{
    // init made the layout a QVBoxLayout, and this cast relies on it.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (m_style == csSimple) {
        if (m_popup)
            m_popup->hide();
        m_list->setParent(this);
        // Stretch 1 lets the list take all the height the combo gets beyond the edit row.
        layout->addWidget(m_list, 1);
        // setParent hides a widget, so the list has to be shown again after each move.
        m_list->show();
        m_button->hide();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        layout->removeWidget(m_list);
        m_list->setParent(popup());
        m_popup->layout()->addWidget(m_list);
        m_list->show();
        m_button->show();
        // With the list gone into the pop-up, a fixed vertical policy keeps the combo at the edit
        // row's height.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

QString TJvComboBox::Text() const
{
    return m_edit->text();
}

void TJvComboBox::SetText(const QString &text)
{
    m_edit->setText(text);
}

int TJvComboBox::ItemCount() const
{
    return m_list->count();
}

void TJvComboBox::checkIndex(int index) const
{
    if (index < 0 || index >= m_list->count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

QString TJvComboBox::ItemText(int index) const
{
    checkIndex(index);
    return m_list->item(index)->text();
}

QStringList TJvComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < m_list->count(); ++i)
        items.append(m_list->item(i)->text());
    return items;
}

void TJvComboBox::SetItems(const QStringList &items)
{
    m_list->clear();
    m_list->addItems(items);
    // Only the selection is cleared; the edit line keeps its text.
    selectQuietly(-1);
}

void TJvComboBox::AddItem(const QString &text)
{
    m_list->addItem(text);
}

void TJvComboBox::DeleteItem(int index)
{
    checkIndex(index);
    // The view would move the selection to a neighbour of a removed entry.
    const int selected = ItemIndex();
    delete m_list->takeItem(index);
    // With entry 3 selected: deleting 3 leaves none selected, deleting 1 moves the selection to 2,
    // deleting 5 keeps 3.
    selectQuietly(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

int TJvComboBox::ItemIndex() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void TJvComboBox::SetItemIndex(int index)
{
    const bool valid = index >= 0 && index < m_list->count();
    selectQuietly(valid ? index : -1);
    // Unlike userSelect, the text is replaced but not selected, and no signal goes out.
    m_edit->setText(valid ? m_list->item(index)->text() : QString());
}

QString TJvComboBox::SelectedItem() const
{
    const int index = ItemIndex();
    checkIndex(index);
    return m_list->item(index)->text();
}

void TJvComboBox::SetItemHeight(int pixels)
{
    // A negative height becomes 0; doItemsLayout makes the view ask RowDelegate again for its row
    // height.
    m_itemHeight = qMax(0, pixels);
    m_list->doItemsLayout();
}

QListWidget *TJvComboBox::List() const
{
    return m_list;
}

bool TJvComboBox::IsDroppedDown() const
{
    // m_popup exists only once the drop-down style has been used, so a combo that has only been
    // simple is never dropped down.
    return m_popup && m_popup->isVisible();
}

void TJvComboBox::SetDroppedDown(bool open)
{
    // Closing, or opening in the simple style, only hides any pop-up; the simple list is already
    // on show.
    if (!open || m_style != csDropDown) {
        if (m_popup)
            m_popup->hide();
        return;
    }
    // Between 1 and 8 rows: an empty list still gets one row, 3 entries get 3, and 20 get 8 with a
    // scroll bar.
    const int rows = qBound(1, m_list->count(), kDropDownRows);
    // An empty list has no row to measure, so the edit line's height is used instead.
    const int rowHeight = m_list->count() > 0 ? m_list->sizeHintForRow(0) : m_edit->height();
    const int frame = 2 * m_list->frameWidth();
    // Placed just below the combo in global coordinates, as wide as the combo and tall enough for
    // the rows plus the list's frame at top and bottom.
    popup()->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), rows * rowHeight + frame)));
    m_popup->show();
    if (ItemIndex() >= 0)
        m_list->scrollToItem(m_list->item(ItemIndex()));
}

TJvComboBox *TJvComboBox::FromFocusWidget(QWidget *focused)
{
    // Walks up the parents, so the edit line, the list and the pop-up frame all lead back to their
    // combo.
    for (QWidget *w = focused; w; w = w->parentWidget()) {
        if (auto *combo = qobject_cast<TJvComboBox *>(w))
            return combo;
    }
    return nullptr;
}

void TJvComboBox::selectQuietly(int index)
{
    if (index < 0 || index >= m_list->count()) {
        // Only the list's selection changes here; none of the combo's signals goes out, and
        // ItemIndex then gives -1.
        m_list->selectionModel()->clear();
        return;
    }
    // ClearAndSelect makes the row both the current one and the only selected one.
    m_list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(m_list->item(index));
}

void TJvComboBox::userSelect(int index)
{
    selectQuietly(index);
    // The index must be a valid row; callers pass rows from indexAt or from moveSelection. The
    // text is selected so that typing replaces it.
    m_edit->setText(m_list->item(index)->text());
    m_edit->selectAll();
    emit OnClick();
    emit OnChange();
}

void TJvComboBox::moveSelection(int key)
{
    const int count = m_list->count();
    if (count == 0)
        return;
    const int current = ItemIndex();
    const int rowHeight = qMax(1, m_list->sizeHintForRow(0));
    // A viewport of 170 px with rows of 17 px gives 170 / 17 - 1 = 9 rows per page, keeping one
    // row of the previous page in view; qMax keeps a zero row height or a tiny viewport from
    // giving 0.
    const int page = qMax(1, m_list->viewport()->height() / rowHeight - 1);
    int target = 0;
    // With nothing selected, any of the four keys selects the first entry, since target stays 0.
    if (current >= 0) {
        switch (key) {
        case Qt::Key_Up: target = current - 1; break;
        case Qt::Key_Down: target = current + 1; break;
        case Qt::Key_PageUp: target = current - page; break;
        // default covers Page Down: eventFilter passes only the four navigation keys.
        default: target = current + page; break;
        }
        target = qBound(0, target, count - 1);
    }
    // At either end the bounded target equals the current row, so nothing is emitted.
    if (target != current)
        userSelect(target);
}

void TJvComboBox::onTextEdited(const QString &text)
{
    int match = -1;
    // Empty text matches nothing, so erasing the line clears the selection instead of selecting
    // the first entry.
    for (int i = 0; !text.isEmpty() && i < m_list->count(); ++i) {
        if (m_list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            match = i;
            break;
        }
    }
    selectQuietly(match);
    // OnChange goes out for every edit, whether or not it matched; OnClick does not, since the
    // user has not picked an entry.
    emit OnChange();
}

bool TJvComboBox::owns(const QWidget *widget) const
{
    // The pop-up frame counts as owned, being a child of the combo.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void TJvComboBox::onFocusChanged(QWidget *old, QWidget *now)
{
    // Leaving for another application (now == nullptr) or for a dialog of
    // its own window does not count as leaving the control.
    if (old && now && owns(old) && !owns(now) && now->window() == window())
        emit OnExit();
}

bool TJvComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses of the edit line and of the pop-up are handled; every other event goes the
    // usual way.
    if (event->type() != QEvent::KeyPress || (watched != m_edit && watched != m_popup))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Up or Alt+Down toggles the drop-down; in the simple style, Alt with an arrow key is
        // left to the edit line.
        if (alt && m_style == csDropDown) {
            SetDroppedDown(!IsDroppedDown());
            return true;
        }
        if (alt)
            return false;
        // Plain Up and Down move through the entries and never reach the edit line's cursor.
        moveSelection(key->key());
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        moveSelection(key->key());
        return true;
    case Qt::Key_F4:
        if (m_style != csDropDown)
            return false;
        SetDroppedDown(!IsDroppedDown());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // In the edit line these keys are passed on to the line unchanged.
        if (watched != m_popup)
            return false;
        SetDroppedDown(false);
        return true;
    default:
        // Any other key pressed while the pop-up has it is swallowed; the edit line keeps its own
        // keys.
        return watched == m_popup;
    }
}
