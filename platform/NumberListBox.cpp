#include "platform/NumberListBox.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Rows of the list's one height, the number centred.
class NumberDelegate : public QStyledItemDelegate {
public:
    explicit NumberDelegate(TJvListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    static int rowHeight(const QFontMetrics &metrics) { return metrics.height() + 2; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), m_list->RowHeight());
    }

private:
    TJvListBox *m_list;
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
    return m_sourceRowHeight > 0 ? m_sourceRowHeight : NumberDelegate::rowHeight(fontMetrics());
}

void TJvListBox::SetRowSource(QAbstractItemView *source)
{
    m_rowSource = source;
}

int TJvListBox::ItemIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TJvListBox::Refill(int count)
{
    if (m_rowSource && m_rowSource->model() && m_rowSource->model()->rowCount() > 0)
        m_sourceRowHeight = m_rowSource->sizeHintForRow(0);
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
// Dragging does not move the selection. Every left press on a row is
// reported, also on the row already selected.
void TJvListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    if (!selectedItems().isEmpty())
        emit OnClick();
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

// The tooltip is the list's own, shown as plain text whatever it holds (it
// may be the text of any message), its lines kept.
bool TJvListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    QString text = toolTip();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), viewport());
    return true;
}
