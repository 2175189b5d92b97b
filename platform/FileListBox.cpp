#include "platform/FileListBox.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Names of the message files directly in a folder, in display order.
QStringList messageFileNames(const QString &dir)
{
    // Hidden files, broken links, sockets, pipes and devices stay out; links
    // to files are listed, and so are names that are not valid UTF-8.
    QStringList names;
    const QStringList entries = FileNamesIn(dir);
    for (const QString &name : entries) {
        if (name.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) && !name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool enterFolder(const QString &dir)
{
    return !dir.isEmpty() && ::chdir(QFile::encodeName(dir).constData()) == 0;
}

} // namespace

TJvFileListBox::TJvFileListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
}

void TJvFileListBox::SetDirectory(const QString &dir)
{
    const QString absolute = QDir::cleanPath(QDir(dir).absolutePath());
    if (!enterFolder(absolute)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw EError(QStringLiteral("Erreur d'entrée/sortie : impossible d'ouvrir le dossier \"%1\". %2")
                         .arg(dir, reason));
    }
    m_directory = absolute;
    Update();
}

void TJvFileListBox::Update()
{
    clear();
    if (enterFolder(m_directory)) {
        for (const QString &name : messageFileNames(m_directory)) {
            const QFileInfo info(m_directory + QLatin1Char('/') + name);
            addItem(new QListWidgetItem(m_icons.icon(info), name));
        }
    }
    selectionModel()->clearSelection();
    SetItemIndex(0);
    emit OnChange();
}

void TJvFileListBox::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

QString TJvFileListBox::ItemText(int index) const
{
    checkIndex(index);
    return item(index)->text();
}

void TJvFileListBox::SetItemIndex(int index)
{
    const QModelIndex target = index >= 0 && index < count() ? model()->index(index, 0) : QModelIndex();
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

bool TJvFileListBox::Selected(int index) const
{
    checkIndex(index);
    return item(index)->isSelected();
}

void TJvFileListBox::SetSelected(int index, bool selected)
{
    const auto command = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1) {
        if (count() > 0)
            selectionModel()->select(QItemSelection(model()->index(0, 0), model()->index(count() - 1, 0)),
                                     command);
        return;
    }
    checkIndex(index);
    selectionModel()->select(model()->index(index, 0), command);
}

QString TJvFileListBox::FileName() const
{
    const QListWidgetItem *current = currentItem();
    if (!current || !current->isSelected())
        return QString();
    const QString separator = m_directory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return m_directory + separator + current->text();
}

TJvFileListBox::State TJvFileListBox::state() const
{
    State s;
    s.current = currentRow();
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        s.selected.append(index.row());
    std::sort(s.selected.begin(), s.selected.end());
    return s;
}

// The selection may change on the press or on the release of a click (Qt
// waits for the release when the pressed item was already selected), so the
// current item is compared with the one the whole click started from.
template <typename F>
void TJvFileListBox::userInput(F &&handle)
{
    const State before = state();
    handle();
    if (state().selected == before.selected)
        return;
    emit OnClick();
    if (currentRow() != m_currentAtPress)
        emit OnChange();
    m_currentAtPress = currentRow();
}

// Only the left button selects, and only on an item: a right click leaves
// the selection to the pop-up menu, and a press beside the items changes
// nothing. Dragging does not extend the selection.
void TJvFileListBox::mousePressEvent(QMouseEvent *event)
{
    m_leftPressOnItem = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    if (!m_leftPressOnItem) {
        event->accept();
        return;
    }
    m_currentAtPress = currentRow();
    m_clickReported = false;
    QListWidget::mousePressEvent(event);
}

void TJvFileListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        QListWidget::mouseMoveEvent(event);
    else
        event->accept();
}

void TJvFileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_leftPressOnItem || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_leftPressOnItem = false;
    QListWidget::mouseReleaseEvent(event);
    // Every click on an item is reported, also on the item already selected
    // (the first file is selected at start, and a click opens it); the
    // second click of a double click is not.
    if (m_clickReported)
        return;
    m_clickReported = true;
    emit OnClick();
    if (currentRow() != m_currentAtPress)
        emit OnChange();
    m_currentAtPress = currentRow();
}

void TJvFileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_leftPressOnItem = indexAt(event->position().toPoint()).isValid();
    QListWidget::mouseDoubleClickEvent(event);
}

void TJvFileListBox::keyPressEvent(QKeyEvent *event)
{
    m_currentAtPress = currentRow();
    userInput([&] { QListWidget::keyPressEvent(event); });
}
