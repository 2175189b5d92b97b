#include "platform/NumberListBox.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QScrollBar>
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

// Rows "0" .. "count-1", computed when shown, then any rows added by text.
class NumberListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_numbers + int(m_extra.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return QVariant();
        return text(index.row());
    }
    QString text(int row) const
    {
        return row < m_numbers ? QString::number(row) : m_extra.at(row - m_numbers);
    }
    void reset(int numbers)
    {
        beginResetModel();
        m_numbers = qMax(0, numbers);
        m_extra.clear();
        endResetModel();
    }
    void append(const QString &text)
    {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_extra.append(text);
        endInsertRows();
    }

private:
    int m_numbers = 0;
    QStringList m_extra;
};

TJvListBox::TJvListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new NumberListModel(this))
{
    setModel(m_model);
    setFixedWidth(40);
    setFrameShape(QFrame::NoFrame);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kBackground);
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    // The window's style sheet colours every list: its rule for this one
    // keeps this look (a style sheet of its own would restyle it apart).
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
    if (!source)
        return;
    // Rows of one height, scrolled by the same steps: equal positions of the
    // two scroll bars put row k beside row k.
    setVerticalScrollMode(source->verticalScrollMode());
    QScrollBar *mine = verticalScrollBar();
    QScrollBar *theirs = source->verticalScrollBar();
    connect(theirs, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
    connect(mine, &QScrollBar::valueChanged, theirs, &QScrollBar::setValue);
    connect(theirs, &QScrollBar::rangeChanged, this, [this] {
        matchSourceViewport();
        verticalScrollBar()->setValue(m_rowSource ? m_rowSource->verticalScrollBar()->value() : 0);
    });
    source->viewport()->installEventFilter(this);
    matchSourceViewport();
}

void TJvListBox::matchSourceViewport()
{
    if (!m_rowSource)
        return;
    // The source may lose height to a horizontal scroll bar; this view
    // gives up as much at its bottom.
    const int margin = qMax(0, viewport()->height() + viewportMargins().bottom() - m_rowSource->viewport()->height());
    if (margin != viewportMargins().bottom())
        setViewportMargins(0, 0, 0, margin);
}

bool TJvListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_rowSource && watched == m_rowSource->viewport() && event->type() == QEvent::Resize)
        matchSourceViewport();
    return QListView::eventFilter(watched, event);
}

void TJvListBox::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    matchSourceViewport();
}

int TJvListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int TJvListBox::count() const
{
    return m_model->rowCount();
}

QString TJvListBox::ItemText(int row) const
{
    return row >= 0 && row < count() ? m_model->text(row) : QString();
}

void TJvListBox::addItem(const QString &text)
{
    m_model->append(text);
}

QRect TJvListBox::RowRect(int row) const
{
    return visualRect(m_model->index(row, 0));
}

void TJvListBox::Refill(int count)
{
    if (m_rowSource && m_rowSource->model() && m_rowSource->model()->rowCount() > 0)
        m_sourceRowHeight = m_rowSource->sizeHintForRow(0);
    m_model->reset(count); // no row selected or current afterwards
}

template <typename F>
void TJvListBox::userInput(F &&handle)
{
    const QModelIndexList before = selectionModel()->selectedRows();
    handle();
    const QModelIndexList after = selectionModel()->selectedRows();
    if (after != before && !after.isEmpty())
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
    QListView::mousePressEvent(event);
    if (selectionModel()->hasSelection())
        emit OnClick();
}

void TJvListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        QListView::mouseMoveEvent(event);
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
    userInput([&] { QListView::keyPressEvent(event); });
}

// The tooltip is the list's own, shown as plain text whatever it holds (it
// may be the text of any message), its lines kept.
bool TJvListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex row = indexAt(help->pos());
    QString text = row.isValid() && RowToolTip ? RowToolTip(row.row()) : QString();
    if (text.isEmpty())
        text = toolTip();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), viewport());
    return true;
}
