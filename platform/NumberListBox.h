#pragma once
// The narrow column of numbers beside the file list: row n shows "n" and
// stands for item n of the file list. White numbers centred on a blue
// background, rows of one fixed height, its own scroll bar.
#include <QListWidget>

class TJvListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TJvListBox(QWidget *parent = nullptr);

    // Replaces the rows by "0" .. "count-1" with no row selected or current.
    void Refill(int count);

    // The height of every row, from the list's font.
    int RowHeight() const;

signals:
    // The user selected another row with the left mouse button or the keyboard.
    void OnClick();
    // The user double-clicked a row, after it was selected (with OnClick
    // when it was not selected before).
    void OnDblClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    template <typename F>
    void userInput(F &&handle);
};
