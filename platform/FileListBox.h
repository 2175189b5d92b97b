#pragma once
#include <QListWidget>
class TJvFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TJvFileListBox(QWidget *parent = nullptr);
    QString Directory() const { return m_dir; }
    void SetDirectory(const QString &dir);
    void Update();
    int Count() const { return count(); }
    QString ItemText(int i) const { return item(i) ? item(i)->text() : QString(); }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int i);
    bool Selected(int i) const { return item(i) && item(i)->isSelected(); }
    void SetSelected(int i, bool on);
    QString FileName() const;
Q_SIGNALS:
    void OnClick();
    void OnChange();
private:
    QString m_dir;
};
