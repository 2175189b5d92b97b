#include "platform/FileListBox.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QDir>
#include <QFileIconProvider>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Case-folded copies of names, packed in one buffer: folding thousands of
// names one QString at a time costs an allocation and a scan of Qt's tables
// for each. ASCII is folded here; other characters by QChar's table, a name
// with characters beyond the BMP by QString.
class FoldedNames {
public:
    explicit FoldedNames(const QStringList &names)
    {
        qsizetype total = 0;
        for (const QString &name : names)
            total += name.size();
        m_chars.resize(size_t(total));
        m_spans.reserve(size_t(names.size()));
        char16_t *out = m_chars.data();
        for (const QString &name : names) {
            const qsizetype start = out - m_chars.data();
            const char16_t *in = reinterpret_cast<const char16_t *>(name.constData());
            const char16_t *end = in + name.size();
            for (; in != end; ++in) {
                const char16_t u = *in;
                if (u < 0x80)
                    *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
                else if (!QChar::isSurrogate(u))
                    *out++ = char16_t(QChar::toCaseFolded(char32_t(u)));
                else
                    break;
            }
            if (in != end) {
                // Characters beyond the BMP: QString folds the name.
                const QString folded = name.toCaseFolded();
                const auto *from = reinterpret_cast<const char16_t *>(folded.constData());
                const qsizetype grow = folded.size() - name.size();
                if (grow > 0) {
                    const qsizetype used = (out - m_chars.data());
                    m_chars.resize(m_chars.size() + size_t(grow));
                    out = m_chars.data() + used;
                }
                out = std::copy(from, from + folded.size(), m_chars.data() + start);
            }
            m_spans.emplace_back(start, (out - m_chars.data()) - start);
        }
    }
    QStringView at(qsizetype i) const
    {
        const auto &[start, length] = m_spans[size_t(i)];
        return QStringView(m_chars.data() + start, length);
    }

private:
    std::vector<char16_t> m_chars;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
};

// Names sorted in the user's collation order, case ignored; names that
// collate alike keep a fixed order. Keys are made once per name rather than
// at every comparison: in the C locale, where Qt collates as
// QString::compare does with case ignored, case-folded copies; elsewhere the
// collator's sort keys (which in the C locale would not ignore case).
QStringList sortedForDisplay(const QStringList &names)
{
    // Names carrying bytes are sorted as they are shown.
    QStringList shown;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!CarriesBytes(names.at(i)))
            continue;
        if (shown.isEmpty())
            shown = names;
        shown[i] = DisplayFileName(names.at(i));
    }
    const QStringList &keyNames = shown.isEmpty() ? names : shown;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto tieBreak = [&names](qsizetype a, qsizetype b) { return names.at(a) < names.at(b); };
    if (collator.locale().language() == QLocale::C) {
        const FoldedNames folded(keyNames);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = folded.at(a).compare(folded.at(b));
            return c != 0 ? c < 0 : tieBreak(a, b);
        });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(names.size()));
        for (const QString &name : keyNames)
            keys.push_back(collator.sortKey(name));
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            return c != 0 ? c < 0 : tieBreak(a, b);
        });
    }
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names.at(i));
    return sorted;
}

// The desktop's icon for RTF files, as a file manager shows it; the style's
// plain file icon where the icon theme has none.
QIcon rtfFileIcon()
{
    return QIcon::fromTheme(QStringLiteral("application-rtf"),
                            QIcon::fromTheme(QStringLiteral("x-office-document"),
                                             QFileIconProvider().icon(QFileIconProvider::File)));
}

bool isMessageFileName(const char *name)
{
    const size_t length = std::strlen(name);
    return name[0] != '.' && length >= 4 && strcasecmp(name + length - 4, ".rtf") == 0;
}

// Names of the message files directly in a folder, in display order.
// Hidden files (names starting with ".") are left out; names that are not
// valid UTF-8 (carried over from another system) are listed with their bytes
// (see FileNames.h), so that each row names its own file. The folder is read
// with readdir, whose entry types spare a stat of every file: only links
// (and entries of file systems that give no type) are looked up, so that
// links to files are listed and broken links, folders, sockets, pipes and
// devices are not.
QStringList messageFileNames(const QString &dir)
{
    QStringList names;
    DIR *folder = ::opendir(NativeFileName(dir).constData());
    if (!folder)
        return names;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isMessageFileName(entry->d_name))
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            names.append(DecodeFileName(entry->d_name, qsizetype(std::strlen(entry->d_name))));
    }
    ::closedir(folder);

    return sortedForDisplay(names);
}

// Draws the RTF file icon before every item's text, so that the items need
// not carry it one by one. The icon is looked up at the first paint.
class FileIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_iconLookedUp) {
            m_icon = rtfFileIcon();
            m_iconLookedUp = true;
        }
        if (m_icon.isNull())
            return;
        option->icon = m_icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                              : QIcon::Normal;
        option->decorationSize = m_icon.actualSize(option->decorationSize, mode);
    }

private:
    mutable QIcon m_icon;
    mutable bool m_iconLookedUp = false;
};

QString cleanAbsolute(const QString &dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath());
}

bool enterFolder(const QString &dir)
{
    return !dir.isEmpty() && ::chdir(NativeFileName(dir).constData()) == 0;
}

} // namespace

// The names shown, one row each; rows can be selected, not edited.
class FileNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QStringList &names() const { return m_names; }
    void setNames(QStringList names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
            return QVariant();
        return DisplayFileName(m_names.at(index.row()));
    }

private:
    QStringList m_names;
};

namespace {

// A changed folder whose new time stamp is within this of the moment it
// was read may hold changes the reading missed: file systems keep coarse
// time stamps (two seconds on FAT).
constexpr qint64 kStampMarginNs = 2'000'000'000;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool folderStat(const QString &folder, struct stat *info)
{
    return ::stat(NativeFileName(folder).constData(), info) == 0 && S_ISDIR(info->st_mode);
}

} // namespace

TFileListAhead::TFileListAhead(const QString &dir)
    : m_directory(cleanAbsolute(dir))
{
    m_listing = std::async(std::launch::async, [folder = m_directory] {
        Listing listing;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        struct stat info {};
        if (!folderStat(folder, &info))
            return listing;
        // Changed too recently to tell a later change by its stamp: the
        // list is read again when taken.
        if (nanoseconds(info.st_mtim) > nanoseconds(now) - kStampMarginNs)
            return listing;
        listing.folderRead = true;
        listing.stamp = nanoseconds(info.st_mtim);
        listing.device = qint64(info.st_dev);
        listing.inode = qint64(info.st_ino);
        listing.names = messageFileNames(folder);
        return listing;
    });
}

TFileListAhead::~TFileListAhead()
{
    Wait();
}

void TFileListAhead::Wait() const
{
    if (m_listing.valid())
        m_listing.wait();
}

bool TFileListAhead::take(QStringList *names)
{
    if (!m_listing.valid())
        return false;
    Listing listing = m_listing.get();
    struct stat info {};
    if (!listing.folderRead || !folderStat(m_directory, &info) || nanoseconds(info.st_mtim) != listing.stamp
        || qint64(info.st_dev) != listing.device || qint64(info.st_ino) != listing.inode)
        return false;
    *names = std::move(listing.names);
    return true;
}

TJvFileListBox::TJvFileListBox(QWidget *parent)
    : QListView(parent)
    , m_model(new FileNameModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    setItemDelegate(new FileIconDelegate(this));
    // Thousands of files: the first rows are laid out and shown at once,
    // the rest in the following turns of the event loop.
    setLayoutMode(QListView::Batched);
}

void TJvFileListBox::SetDirectory(const QString &dir, TFileListAhead *ahead)
{
    const QString absolute = cleanAbsolute(dir);
    if (!enterFolder(absolute)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw EError(QStringLiteral("Erreur d'entrée/sortie : impossible d'ouvrir le dossier \"%1\". %2")
                         .arg(dir, reason));
    }
    m_directory = absolute;
    QStringList names;
    if (ahead && ahead->m_directory == absolute && ahead->take(&names)) {
        setNames(std::move(names));
        return;
    }
    Update();
}

void TJvFileListBox::Update()
{
    setNames(enterFolder(m_directory) ? messageFileNames(m_directory) : QStringList());
}

void TJvFileListBox::setNames(QStringList names)
{
    m_model->setNames(std::move(names));
    selectionModel()->clearSelection();
    SetItemIndex(0);
    emit OnChange();
}

int TJvFileListBox::Count() const
{
    return int(m_model->names().size());
}

void TJvFileListBox::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

QString TJvFileListBox::ItemText(int index) const
{
    checkIndex(index);
    return DisplayFileName(m_model->names().at(index));
}

QString TJvFileListBox::ItemPath(int index) const
{
    checkIndex(index);
    const QString separator = m_directory.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return m_directory + separator + m_model->names().at(index);
}

QRect TJvFileListBox::RowRect(int index) const
{
    return visualRect(m_model->index(index, 0));
}

void TJvFileListBox::SetItemIndex(int index)
{
    const QModelIndex target = index >= 0 && index < Count() ? model()->index(index, 0) : QModelIndex();
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

bool TJvFileListBox::Selected(int index) const
{
    checkIndex(index);
    return selectionModel()->isSelected(m_model->index(index, 0));
}

void TJvFileListBox::SetSelected(int index, bool selected)
{
    const auto command = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    if (index == -1) {
        if (Count() > 0)
            selectionModel()->select(QItemSelection(model()->index(0, 0), model()->index(Count() - 1, 0)),
                                     command);
        return;
    }
    checkIndex(index);
    selectionModel()->select(model()->index(index, 0), command);
}

QString TJvFileListBox::FileName() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return QString();
    return ItemPath(current.row());
}

TJvFileListBox::State TJvFileListBox::state() const
{
    State s;
    s.current = ItemIndex();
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
    if (ItemIndex() != m_currentAtPress)
        emit OnChange();
    m_currentAtPress = ItemIndex();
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
    m_currentAtPress = ItemIndex();
    m_clickReported = false;
    QListView::mousePressEvent(event);
}

void TJvFileListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        QListView::mouseMoveEvent(event);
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
    QListView::mouseReleaseEvent(event);
    // Every click on an item is reported, also on the item already selected
    // (the first file is selected at start, and a click opens it); the
    // second click of a double click is not.
    if (m_clickReported)
        return;
    m_clickReported = true;
    emit OnClick();
    if (ItemIndex() != m_currentAtPress)
        emit OnChange();
    m_currentAtPress = ItemIndex();
}

void TJvFileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_leftPressOnItem = indexAt(event->position().toPoint()).isValid();
    QListView::mouseDoubleClickEvent(event);
}

void TJvFileListBox::keyPressEvent(QKeyEvent *event)
{
    m_currentAtPress = ItemIndex();
    userInput([&] { QListView::keyPressEvent(event); });
}
