#include "platform/NumberListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Rows of one height, the number centred.
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight(const QFontMetrics &metrics) { return metrics.height() + 2; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), rowHeight(option.fontMetrics));
    }
};

const QColor kBackground(128, 128, 255);

} // namespace

TJvListBox::TJvListBox(QWidget *parent)
    : QListWidget(parent)
{
    setFixedWidth(40);
    setFrameShape(QFrame::NoFrame);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kBackground);
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    // The window's style sheet colours every list; this one keeps its own look.
    setStyleSheet(QStringLiteral("TJvListBox { background-color: rgb(128, 128, 255); color: #FFFFFF; border: none; }"));
    setItemDelegate(new NumberDelegate(this));
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched); // as the file list beside it
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    addItem(QString());
}

int TJvListBox::RowHeight() const
{
    return NumberDelegate::rowHeight(fontMetrics());
}

void TJvListBox::Refill(int count)
{
    clear();
    QStringList numbers;
    numbers.reserve(count);
    for (int n = 0; n < count; ++n)
        numbers.append(QString::number(n));
    addItems(numbers);
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

template <typename F>
void TJvListBox::userInput(F &&handle)
{
    const QList<QListWidgetItem *> before = selectedItems();
    handle();
    if (selectedItems() != before && !selectedItems().isEmpty())
        emit OnClick();
}

// Only the left button selects: a right click opens the pop-up menu on the
// row already selected, and a press beside the rows changes nothing.
// Dragging does not move the selection.
void TJvListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    userInput([&] { QListWidget::mousePressEvent(event); });
}

void TJvListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        QListWidget::mouseMoveEvent(event);
    else
        event->accept();
}

void TJvListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    userInput([&] { selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect); });
    emit OnDblClick();
}

void TJvListBox::keyPressEvent(QKeyEvent *event)
{
    userInput([&] { QListWidget::keyPressEvent(event); });
}
