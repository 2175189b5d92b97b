#pragma once
// The program's pop-up menu: a menu whose items may stand in several columns.
// A column break starts a new column to the right of the previous one, with a
// vertical bar between them; the arrow keys move up and down a column and
// left and right between columns; the underlined letter chooses an item in
// any column. The default item is shown in bold, its row widened to hold the
// bold caption beside its shortcut.
#include <QList>
#include <QMenu>
#include <QRect>

class QStyle;

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);

    // Adds a column break: the items added after it start a new column. The
    // break is a separator action, so that walks over the items pass it by.
    QAction *addColumnBreak();
    static bool isColumnBreak(const QAction *action);

    int columnCount() const;
    // The column of an item (from 0), -1 when it is not shown.
    int columnOf(const QAction *action) const;
    // Where an item stands in the menu, empty when it is not shown.
    QRect itemRect(const QAction *action) const;
    QAction *itemAt(const QPoint &pos) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Item {
        QAction *action;
        QRect rect;
        int column;
    };
    void relayout() const;
    bool selectable(const QAction *action) const;
    void select(QAction *action);
    void choose(QAction *action);
    QList<QAction *> selectableItems() const;
    void moveVertically(int step);
    void moveToColumn(int step);
    bool chooseByMnemonic(const QString &typed);

    mutable QList<Item> m_items;
    mutable QList<int> m_barX;    // the x of the bar before each column but the first
    mutable QSize m_size;
    mutable bool m_dirty = true;
    bool m_pressed = false;
};

// The program's look of menu marks over a base style: the items of a radio
// group carry a round mark where check items carry a tick. Takes the base.
QStyle *MenuMarksStyle(QStyle *base);
