#pragma once
// The list of message files: every "*.rtf" file directly in one folder,
// sorted by name, with several items selectable and a current item (the one
// with the focus mark) that need not be selected.
#include <QListView>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>

class FileNameModel;

// A folder's list of message files read on another thread, so that the
// window can be built meanwhile; SetDirectory to that folder takes it, once.
// A list that may have missed a change is not taken: the folder had not
// been made yet when it was read, or it has changed since, or it changed
// shortly before (too close for its time stamp to tell). Destroying it
// waits for the reading to end.
class TFileListAhead {
public:
    explicit TFileListAhead(const QString &dir);
    ~TFileListAhead();
    TFileListAhead(const TFileListAhead &) = delete;
    TFileListAhead &operator=(const TFileListAhead &) = delete;

    // Waits until the folder has been read.
    void Wait() const;

private:
    friend class TJvFileListBox;
    struct Listing {
        bool folderRead = false;
        qint64 stamp = 0; // the folder's identity and time of change
        qint64 device = 0;
        qint64 inode = 0;
        QStringList names;
    };
    // The listing, when it still holds for the folder as it is now.
    bool take(QStringList *names);
    QString m_directory; // absolute and clean
    std::future<Listing> m_listing;
};

class TJvFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TJvFileListBox(QWidget *parent = nullptr);

    // The listed folder, absolute, as it was given (not resolved through links).
    QString Directory() const { return m_directory; }
    // Enters the folder (it becomes the process's current directory) and
    // re-reads the list. A folder that cannot be entered raises EError and
    // leaves the list and its folder as they were. A list read ahead for the
    // same folder is taken instead of reading it again.
    void SetDirectory(const QString &dir, TFileListAhead *ahead = nullptr);

    // Re-reads the list: the folder becomes the current directory again, and
    // its files whose names end in ".rtf" in any case are listed, hidden ones
    // (name starting with ".") and anything that is not a file left out,
    // sorted by name in the user's collation order with case ignored.
    // Afterwards nothing is selected, the first item is current, and OnChange
    // is emitted, also when nothing is listed. A folder that has vanished
    // gives an empty list.
    void Update();

    int Count() const;
    // The name an item shows. Raises EListError "Index de liste hors limites
    // (<index>)" out of range.
    QString ItemText(int index) const;
    // Directory, "/" and the item's own name, which may carry the bytes of a
    // name that is not UTF-8 (see FileNames.h): the path of that very file.
    // Raises EListError out of range.
    QString ItemPath(int index) const;
    // Where an item stands in the viewport.
    QRect RowRect(int index) const;

    // The current item, -1 when there is none.
    int ItemIndex() const { return currentIndex().row(); }
    // Moves the current item without selecting anything; an index outside
    // the list (-1 included) leaves no current item.
    void SetItemIndex(int index);

    // Selection marks. Raise EListError out of range; SetSelected at -1 sets
    // every item.
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);

    // The current item's ItemPath when the current item is selected; empty
    // otherwise.
    QString FileName() const;

signals:
    // The user changed the selection with the mouse or the keyboard.
    void OnClick();
    // After every re-read, and after an OnClick whose action moved the
    // current item to another index (emitted after OnClick).
    void OnChange();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct State {
        int current = -1;
        QList<int> selected;
        bool operator==(const State &other) const
        {
            return current == other.current && selected == other.selected;
        }
    };
    State state() const;
    // Runs a piece of user input and reports what it changed.
    template <typename F>
    void userInput(F &&handle);
    void checkIndex(int index) const;
    void setNames(QStringList names);

    FileNameModel *m_model = nullptr;
    QString m_directory;
    bool m_leftPressOnItem = false;
    bool m_clickReported = false; // the click that started at the last press was reported
    int m_currentAtPress = -1;
};
