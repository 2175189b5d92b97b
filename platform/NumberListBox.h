#pragma once
// The narrow column of numbers beside the file list: row n shows "n" and
// stands for item n of the file list, beside it at every scroll position
// (scrolling either list scrolls both). White numbers centred on a blue
// background, rows of one fixed height, its own scroll bar. Its tooltip is
// shown as plain text: the text RowToolTip gives for the row under the
// pointer, or the list's own away from the rows.
#include <QListView>
#include <QPointer>

#include <functional>

class NumberListModel;

class TJvListBox : public QListView {
    Q_OBJECT
public:
    explicit TJvListBox(QWidget *parent = nullptr);

    // Replaces the rows by "0" .. "count-1" with no row selected or current.
    // The numbers are not stored: a list of thousands costs nothing to fill.
    void Refill(int count);

    int count() const;
    QString ItemText(int row) const;
    // Appends a row of any text after the others.
    void addItem(const QString &text);
    // Where a row stands in the viewport.
    QRect RowRect(int row) const;

    // The height of every row: that of the row source's rows when it has
    // any (taken at each refill), otherwise from the list's font.
    int RowHeight() const;
    // The list whose rows this one's stand beside, row for row.
    void SetRowSource(QAbstractItemView *source);
    // The tooltip of a row; none set or "": the list's own.
    std::function<QString(int row)> RowToolTip;

    // The selected row, -1 when there is none.
    int ItemIndex() const;

    // A number kept for the list's owner; 0 at start.
    int Tag = 0;

signals:
    // The user clicked a row with the left mouse button (also the row
    // already selected), or moved the selection with the keyboard.
    void OnClick();
    // The user double-clicked a row, after it was selected (with OnClick
    // when it was not selected before).
    void OnDblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename F>
    void userInput(F &&handle);
    // Gives the view the height of the source's, so that both scroll alike.
    void matchSourceViewport();

    NumberListModel *m_model = nullptr;
    QPointer<QAbstractItemView> m_rowSource;
    int m_sourceRowHeight = 0; // 0: none taken yet
};
