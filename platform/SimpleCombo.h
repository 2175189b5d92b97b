#pragma once
// A combo box of edit line and list. In the simple style the list is always
// shown below the edit line; in the drop-down style an arrow button (or F4,
// Alt+Down) opens it as a pop-up under the edit line.
//
// The user selects an entry by clicking it or with Up, Down, Page Up and
// Page Down in the edit line: the entry's text goes into the edit line, then
// OnClick and OnChange are emitted. Typing emits OnChange and quietly selects
// the first entry that begins with the typed text (case ignored), or none.
// Changes made by the program (SetText, SetItemIndex, the item routines)
// emit nothing.
#include <QStringList>
#include <QWidget>

class QFrame;
class QLineEdit;
class QListWidget;
class QToolButton;

class TJvComboBox : public QWidget {
    Q_OBJECT
public:
    enum Style { csSimple, csDropDown };

    explicit TJvComboBox(QWidget *parent = nullptr);
    explicit TJvComboBox(Style style, QWidget *parent = nullptr);

    Style GetStyle() const { return m_style; }
    void SetStyle(Style style);

    QString Text() const;
    void SetText(const QString &text); // leaves the selection as it is

    int ItemCount() const;
    // Raises EListError "Index de liste hors limites (<index>)" out of range.
    QString ItemText(int index) const;
    QStringList Items() const;
    void SetItems(const QStringList &items); // no entry selected afterwards
    void AddItem(const QString &text);
    void DeleteItem(int index); // raises EListError out of range; the text stays

    // The selected entry, -1 when none.
    int ItemIndex() const;
    // Selects an entry from the program: its text goes into the edit line and
    // nothing is emitted. An index outside the list leaves no entry selected
    // and empties the edit line.
    void SetItemIndex(int index);
    // The selected entry's text; raises EListError "Index de liste hors
    // limites (-1)" when nothing is selected.
    QString SelectedItem() const;

    // Every row of the list this many pixels high; 0 (the default) lets the
    // font decide.
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int pixels);

    QLineEdit *Edit() const { return m_edit; }
    QListWidget *List() const;
    bool IsDroppedDown() const;
    void SetDroppedDown(bool open);

    // The combo box that owns a focused widget (its edit line or its list),
    // or nullptr when the widget belongs to none.
    static TJvComboBox *FromFocusWidget(QWidget *focused);

signals:
    void OnClick();    // the user selected an entry
    void OnChange();   // the edit line's text changed by typing or by the user's selection
    void OnExit();     // the keyboard focus moved to another control of the same window
    void OnDblClick(); // the user double-clicked an entry

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ComboList;
    void init(Style style);
    void applyStyle();
    void selectQuietly(int index);
    void userSelect(int index);
    void moveSelection(int key);
    void onTextEdited(const QString &text);
    void onFocusChanged(QWidget *old, QWidget *now);
    bool owns(const QWidget *widget) const;
    void checkIndex(int index) const;

    Style m_style = csSimple;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *popup();
    QFrame *m_popup = nullptr; // made when first needed
    QListWidget *m_list = nullptr;
    int m_itemHeight = 0;
};
