#pragma once
#include <QWidget>
class QLineEdit;
class QListWidget;
class TJvComboBox : public QWidget {
    Q_OBJECT
public:
    enum Style { csSimple, csDropDown };
    explicit TJvComboBox(QWidget *parent = nullptr, Style style = csSimple);
    QString Text() const;
    void SetText(const QString &t);
    int ItemCount() const;
    QString ItemText(int i) const;
    QStringList Items() const;
    void SetItems(const QStringList &items);
    void AddItem(const QString &t);
    void DeleteItem(int i);
    int ItemIndex() const;
    void SetItemIndex(int i);
    QString SelectedItem() const;
    QLineEdit *Edit() const { return m_edit; }
    QListWidget *List() const { return m_list; }
    static TJvComboBox *FromFocusWidget(QWidget *focused);
Q_SIGNALS:
    void OnClick();
    void OnChange();
    void OnExit();
    void OnDblClick();
private:
    QLineEdit *m_edit;
    QListWidget *m_list;
};
