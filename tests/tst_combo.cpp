// The combo box of edit line and list, and the list routines that learn and
// delete entries.
#include "lib/kx32_LISTES.h"
#include "platform/Errors.h"
#include "platform/SimpleCombo.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Records OnClick, OnChange, OnExit and OnDblClick in the order they come.
struct EventLog {
    // Event names in arrival order; take() joins them with single spaces, so one string such as
    // "click change" states a whole step, and an empty log compares equal to QString().
    QStringList events;
    // Each lambda only appends a name, so the log shows which of the four signals fired and in
    // what order, not their arguments.
    explicit EventLog(TJvComboBox &combo)
    {
        QObject::connect(&combo, &TJvComboBox::OnClick, [this] { events << QStringLiteral("click"); });
        QObject::connect(&combo, &TJvComboBox::OnChange, [this] { events << QStringLiteral("change"); });
        QObject::connect(&combo, &TJvComboBox::OnExit, [this] { events << QStringLiteral("exit"); });
        QObject::connect(&combo, &TJvComboBox::OnDblClick, [this] { events << QStringLiteral("dblclick"); });
    }
    QString take()
    {
        // Joining and then clearing lets a test check the events of each step on their own,
        // without those of earlier steps.
        const QString out = events.join(QLatin1Char(' '));
        events.clear();
        return out;
    }
};

// A window with two combo boxes and a plain edit line, shown and active.
struct Window {
    QWidget window;
    TJvComboBox *first;
    TJvComboBox *second;
    QLineEdit *other;

    // Only the first combo takes the style; the second uses the default constructor, and the plain
    // edit line is a focus target outside both combos.
    explicit Window(TJvComboBox::Style style = TJvComboBox::csSimple)
    {
        auto *layout = new QVBoxLayout(&window);
        first = new TJvComboBox(style, &window);
        second = new TJvComboBox(&window);
        other = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(other);
        // Four entries, rows 0 to 3, which later tests click by row and step through with keys.
        first->SetItems({"8", "10", "12", "14"});
        second->SetItems({"a", "b"});
        window.resize(200, 400);
        window.show();
        // Activating and waiting is needed so that focus changes, key clicks and mouse clicks
        // reach the widgets; QVERIFY fails the current test if the window does not become active
        // in time.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Centre of the row's rectangle in viewport coordinates, where the mouse events are sent; the row
// must exist in the list.
QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// Passes only if the call throws EListError with exactly that message; QFAIL records a failure
// when the call returns normally, and other exception types leave this helper.
void expectListError(const std::function<void()> &call, const QString &text)
{
    try {
        call();
        QFAIL("no error raised");
    } catch (const EListError &e) {
        QCOMPARE(e.Message(), text);
    }
}

} // namespace

// QTEST_MAIN runs each private slot as a test; each slot ending in _data supplies the rows for the
// slot of the same name.
class ComboTest : public QObject {
    Q_OBJECT
private slots:
    void programSelection_data();
    void programSelection();
    void textAndItemsLeaveTheSelection();
    void typing_data();
    void typing();
    void mouseSelection();
    void keyboardSelection_data();
    void keyboardSelection();
    void deleteItem();
    void itemHeight();
    void onExit();
    void fromFocusWidget();
    void dropDown();
    void contextMenuGoesToTheCombo();

    void addToJvCombo_data();
    void addToJvCombo();
    void addToJvComboFailure();
    void deleteListItem_data();
    void deleteListItem();
};

// Columns: the index set, the index read back, and the edit text. Index 4 is one past the last of
// four entries and, like -1, ends with no selection and empty text.
void ComboTest::programSelection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << 0 << "8";
    QTest::newRow("last") << 3 << 3 << "14";
    QTest::newRow("none") << -1 << -1 << "";
    QTest::newRow("after the last") << 4 << -1 << "";
}

// Selecting from the program puts the entry into the edit line and reports
// nothing.
void ComboTest::programSelection()
{
    QFETCH(int, index);
    QFETCH(int, selected);
    QFETCH(QString, text);
    TJvComboBox combo;
    combo.SetItems({"8", "10", "12", "14"});
    // Entry 1 is selected before logging starts, so each row shows the edit line being replaced
    // from "10".
    combo.SetItemIndex(1);
    EventLog log(combo);

    combo.SetItemIndex(index);
    QCOMPARE(combo.ItemIndex(), selected);
    QCOMPARE(combo.Text(), text);
    // With no selection SelectedItem raises a list error whose message carries the index -1.
    if (selected >= 0)
        QCOMPARE(combo.SelectedItem(), text);
    else
        expectListError([&] { combo.SelectedItem(); }, QStringLiteral("Index de liste hors limites (-1)"));
    // Selection made by the program fires none of the four logged signals.
    QCOMPARE(log.take(), QString());
}

void ComboTest::textAndItemsLeaveTheSelection()
{
    TJvComboBox combo;
    EventLog log(combo);
    combo.SetItems({"8", "10"});
    // SetText does not search the entries, so "10" leaves the index at -1 although an entry reads
    // "10".
    combo.SetText(QStringLiteral("10")); // the text alone selects nothing
    QCOMPARE(combo.ItemIndex(), -1);
    combo.SetItemIndex(0);
    // Appending keeps the selected index 0.
    combo.AddItem(QStringLiteral("12"));
    QCOMPARE(combo.ItemIndex(), 0);
    QCOMPARE(combo.Items(), (QStringList{"8", "10", "12"}));
    // Replacing the entries clears the selection but keeps the edit text "8" left by
    // SetItemIndex(0).
    combo.SetItems({"1"});
    QCOMPARE(combo.ItemIndex(), -1);
    QCOMPARE(combo.Text(), QStringLiteral("8"));
    // With one entry left, index 1 is out of range and raises with 1 in the message.
    expectListError([&] { combo.ItemText(1); }, QStringLiteral("Index de liste hors limites (1)"));
    QCOMPARE(log.take(), QString());
}

void ComboTest::typing_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected");
    // "1" is a prefix of "10", "12" and "14"; the first of them, row 1, is chosen. "3" begins no
    // entry, so -1.
    QTest::newRow("prefix of an entry") << QStringList{"8", "10", "12", "14"} << "1" << 1;
    QTest::newRow("whole entry") << QStringList{"8", "10", "12", "14"} << "14" << 3;
    QTest::newRow("no entry begins so") << QStringList{"8", "10", "12", "14"} << "3" << -1;
    // "bi" matches "Bien cordialement." with case ignored; a typed text longer than every entry
    // matches none.
    QTest::newRow("case ignored") << QStringList{"Bonjour,", "Bien cordialement."} << "bi" << 1;
    QTest::newRow("longer than the entry") << QStringList{"Bonjour,"} << "Bonjour, madame" << -1;
}

// Typing reports a change at every key and quietly selects the first entry
// that begins with the text, or none.
void ComboTest::typing()
{
    QFETCH(QStringList, items);
    QFETCH(QString, typed);
    QFETCH(int, selected);
    TJvComboBox combo;
    combo.SetItems(items);
    // Selecting row 0 and then clearing the edit line directly, before the log exists, leaves only
    // the typed keys' events to check.
    combo.SetItemIndex(0);
    combo.Edit()->clear();
    EventLog log(combo);

    QTest::keyClicks(combo.Edit(), typed);
    QCOMPARE(combo.Text(), typed);
    QCOMPARE(combo.ItemIndex(), selected);
    // One "change" per typed character, e.g. "14" gives "change change"; no "click" although an
    // entry gets selected.
    QStringList changes;
    for (int i = 0; i < typed.size(); ++i)
        changes << QStringLiteral("change");
    QCOMPARE(log.take(), changes.join(QLatin1Char(' ')));
}

// A click on an entry selects it (also when it already was), puts it into
// the edit line and gives the combo the focus.
void ComboTest::mouseSelection()
{
    Window w;
    // Focus starts on the plain edit line, so the check below shows that the click moves focus to
    // the combo's edit line.
    w.other->setFocus();
    EventLog log(*w.first);
    QListWidget *list = w.first->List();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
    QCOMPARE(w.first->ItemIndex(), 2);
    QCOMPARE(w.first->Text(), QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget(), w.first->Edit());
    QCOMPARE(log.take(), QStringLiteral("click change"));

    // Typing changes the edit text away from "12"; its change events are discarded so the next
    // step checks only the click.
    QTest::keyClicks(w.first->Edit(), QStringLiteral("x"));
    log.take();
    // Clicking the row already selected still fires click and change and puts "12" back.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 2));
    QCOMPARE(w.first->Text(), QStringLiteral("12"));
    QCOMPARE(log.take(), QStringLiteral("click change"));

    // A double click gives one round of click and change followed by dblclick.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    QCOMPARE(w.first->ItemIndex(), 1);
    QCOMPARE(log.take(), QStringLiteral("click change dblclick"));

    // A right click selects the entry under the pointer, for the pop-up
    // menu that follows to act on it.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(list, 3));
    QCOMPARE(w.first->ItemIndex(), 3);
    QCOMPARE(log.take(), QStringLiteral("click change"));
}

void ComboTest::keyboardSelection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("events");
    // From no selection Down goes to row 0; at the top or bottom the key does nothing and fires no
    // event; PageDown from row 0 ends on row 3, the last.
    QTest::newRow("down from none") << -1 << int(Qt::Key_Down) << 0 << "click change";
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2 << "click change";
    QTest::newRow("up") << 1 << int(Qt::Key_Up) << 0 << "click change";
    QTest::newRow("up at the top") << 0 << int(Qt::Key_Up) << 0 << "";
    QTest::newRow("down at the bottom") << 3 << int(Qt::Key_Down) << 3 << "";
    QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << 3 << "click change";
}

void ComboTest::keyboardSelection()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selected);
    QFETCH(QString, events);
    Window w;
    // Start -1 clears the selection through SetItemIndex.
    w.first->SetItemIndex(start);
    w.first->setFocus();
    EventLog log(*w.first);

    QTest::keyClick(w.first->Edit(), Qt::Key(key));
    QCOMPARE(w.first->ItemIndex(), selected);
    // The edit line holds the selected entry, or is empty when nothing is selected.
    QCOMPARE(w.first->Text(), selected >= 0 ? w.first->ItemText(selected) : QString());
    QCOMPARE(log.take(), events);
}

void ComboTest::deleteItem()
{
    TJvComboBox combo;
    combo.SetItems({"a", "b", "c"});
    // Deleting row 0 shifts the selection from 2 to 1, which still holds "c".
    combo.SetItemIndex(2);
    combo.DeleteItem(0);
    QCOMPARE(combo.ItemIndex(), 1);
    QCOMPARE(combo.SelectedItem(), QStringLiteral("c"));
    // Deleting the selected row clears the index, but the edit line keeps its text.
    combo.DeleteItem(1);
    QCOMPARE(combo.ItemIndex(), -1);
    QCOMPARE(combo.Text(), QStringLiteral("c")); // the edit line keeps the deleted entry
    QCOMPARE(combo.Items(), QStringList{"b"});
    // One entry is left, so index 1 is out of range.
    expectListError([&] { combo.DeleteItem(1); }, QStringLiteral("Index de liste hors limites (1)"));
}

void ComboTest::itemHeight()
{
    Window w;
    QListWidget *list = w.first->List();
    // After SetItemHeight every row is 13 pixels high.
    w.first->SetItemHeight(13);
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->visualItemRect(list->item(row)).height(), 13);
    // Rows are stacked with no gap: the top of row 1 is 13 below the top of row 0.
    QCOMPARE(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), 13);
}

// Leaving is moving the focus to another control of the same window, not
// moving inside the combo, nor to another window, nor away from the program.
void ComboTest::onExit()
{
    Window w;
    w.first->setFocus();
    EventLog log(*w.first);

    // A click in the combo's own list moves focus only inside the combo, so no exit.
    QTest::mouseClick(w.first->List()->viewport(), Qt::LeftButton, {}, rowCentre(w.first->List(), 0));
    QCOMPARE(log.take(), QStringLiteral("click change"));

    // A second top-level window takes the focus and gives it back; focus returns to the combo's
    // edit line, and none of this counts as leaving.
    QWidget dialog;
    auto *dialogEdit = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialogEdit->setFocus();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QCOMPARE(QApplication::focusWidget(), w.first->Edit());
    // Clearing focus and taking it again likewise fires nothing.
    QApplication::focusWidget()->clearFocus();
    w.first->setFocus();
    QCOMPARE(log.take(), QString());

    // Focus moving to the other combo or to the plain edit line fires exit once each time; coming
    // back to the first combo fires nothing.
    w.second->setFocus();
    QCOMPARE(log.take(), QStringLiteral("exit"));
    w.first->setFocus();
    w.other->setFocus();
    QCOMPARE(log.take(), QStringLiteral("exit"));
}

void ComboTest::fromFocusWidget()
{
    // Only the first combo is a drop-down, so its list lives in a pop-up window while the second's
    // list stays in the main window.
    Window w(TJvComboBox::csDropDown);
    QCOMPARE(TJvComboBox::FromFocusWidget(w.first->Edit()), w.first);
    // A widget inside the pop-up still maps back to the combo that owns it.
    QCOMPARE(TJvComboBox::FromFocusWidget(w.first->List()->viewport()), w.first); // in its pop-up
    QCOMPARE(TJvComboBox::FromFocusWidget(w.second->List()), w.second);
    QCOMPARE(TJvComboBox::FromFocusWidget(w.second), w.second);
    // A widget outside any combo, and null, give nullptr.
    QCOMPARE(TJvComboBox::FromFocusWidget(w.other), nullptr);
    QCOMPARE(TJvComboBox::FromFocusWidget(nullptr), nullptr);
}

// The drop-down style opens its list under the edit line; choosing an entry
// closes it.
void ComboTest::dropDown()
{
    Window w(TJvComboBox::csDropDown);
    TJvComboBox *combo = w.first;
    combo->setFocus();
    EventLog log(*combo);
    // In drop-down style the list stays hidden until opened.
    QVERIFY(!combo->List()->isVisible());

    // F4 opens the list; clicking row 3 closes it and puts "14" into the edit line.
    QTest::keyClick(combo->Edit(), Qt::Key_F4);
    QVERIFY(combo->IsDroppedDown());
    QVERIFY(combo->List()->isVisible());
    QTest::mouseClick(combo->List()->viewport(), Qt::LeftButton, {}, rowCentre(combo->List(), 3));
    QVERIFY(!combo->IsDroppedDown());
    QCOMPARE(combo->Text(), QStringLiteral("14"));
    QCOMPARE(log.take(), QStringLiteral("click change"));

    // Alt+Down opens it as well; keys then go to the pop-up window, and Up moves from row 3 to row
    // 2, "12", firing one click and change.
    QTest::keyClick(combo->Edit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo->IsDroppedDown());
    QWidget *popup = combo->List()->window();
    QTest::keyClick(popup, Qt::Key_Up);
    QCOMPARE(combo->Text(), QStringLiteral("12"));
    // Escape closes the list and keeps row 2 selected, as checked after the style change.
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!combo->IsDroppedDown());
    QCOMPARE(log.take(), QStringLiteral("click change"));

    // Switching to the simple style shows the list inside the main window, keeps the selection,
    // and F4 then opens nothing.
    combo->SetStyle(TJvComboBox::csSimple);
    QVERIFY(combo->List()->isVisible());
    QCOMPARE(combo->List()->window(), &w.window);
    QCOMPARE(combo->ItemIndex(), 2);
    QTest::keyClick(combo->Edit(), Qt::Key_F4);
    QVERIFY(!combo->IsDroppedDown());
}

// The window gives the combo its pop-up menu; the edit line and the list
// have none of their own.
void ComboTest::contextMenuGoesToTheCombo()
{
    Window w;
    // With a custom policy each pop-up menu request becomes a signal the spy can count.
    w.first->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requests(w.first, &QWidget::customContextMenuRequested);
    for (QWidget *target : {static_cast<QWidget *>(w.first->Edit()), w.first->List()->viewport()}) {
        // A mouse-reason event at local point (2, 2), with its global position mapped from the
        // target.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
    }
    // Both events reach the combo, one request each.
    QCOMPARE(requests.count(), 2);
}

void ComboTest::addToJvCombo_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<QString>("editAfter");
    QTest::addColumn<QStringList>("notices");

    // "bonjour," matches "Bonjour," with case ignored, so nothing is added and nothing announced;
    // an empty edit line adds nothing either.
    const QStringList hello{"Bonjour,"};
    QTest::newRow("present in another case") << hello << "bonjour," << "" << false << true << false
                                             << hello << "bonjour," << QStringList();
    QTest::newRow("new phrase announced") << hello << QStringLiteral("Bonne journée") << "" << false << true << true
                                          << QStringList{"Bonjour,", QStringLiteral("Bonne journée")}
                                          << QStringLiteral("Bonne journée")
                                          << QStringList{QStringLiteral("\"Bonne journée\" ajouté à la liste")};
    QTest::newRow("empty edit line") << hello << "" << "" << false << true << false << hello << "" << QStringList();
    // Blanks are not trimmed: "  " is added as a phrase.
    QTest::newRow("blanks are a phrase") << hello << "  " << "" << false << false << true
                                         << QStringList{"Bonjour,", "  "} << "  " << QStringList();
    // Case is ignored only for a to z, so "CHÈRE MADAME," differs from "Chère madame," and is
    // added.
    QTest::newRow("accented capitals differ")
        << QStringList{QStringLiteral("Chère madame,")} << QStringLiteral("CHÈRE MADAME,") << "" << false << false
        << true << QStringList{QStringLiteral("Chère madame,"), QStringLiteral("CHÈRE MADAME,")}
        << QStringLiteral("CHÈRE MADAME,") << QStringList();
    // A non-empty text argument replaces the edit line and is added instead of the edit line's
    // text.
    QTest::newRow("given text goes into the edit line") << hello << "ancien" << "10" << false << false << true
                                                        << QStringList{"Bonjour,", "10"} << "10" << QStringList();
    // With upper set, only a to z are raised, so "été ok" is stored as "éTé OK" while the edit
    // line keeps "été ok".
    QTest::newRow("upper folds a to z only") << hello << QStringLiteral("été ok") << "" << true << false << true
                                             << QStringList{"Bonjour,", QStringLiteral("éTé OK")}
                                             << QStringLiteral("été ok") << QStringList();
    // Raised, "abc" becomes "ABC", equal to the entry, so nothing is added.
    QTest::newRow("upper finds the entry") << QStringList{"ABC"} << "abc" << "" << true << true << false
                                           << QStringList{"ABC"} << "abc" << QStringList();
}

void ComboTest::addToJvCombo()
{
    QFETCH(QStringList, items);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, upper);
    QFETCH(bool, announce);
    QFETCH(bool, added);
    QFETCH(QStringList, itemsAfter);
    QFETCH(QString, editAfter);
    QFETCH(QStringList, notices);
    // Collects the message texts and types that the test checks instead of showing dialogs.
    ScriptedDialogs dialogs;
    TJvComboBox combo;
    combo.SetItems(items);
    combo.SetText(edit);

    // The call returns whether an entry was added; the announce flag gives one notice naming the
    // added phrase.
    QCOMPARE(AddToJvCombo(&combo, text, upper, announce), added);
    QCOMPARE(combo.Items(), itemsAfter);
    QCOMPARE(combo.Text(), editAfter);
    QCOMPARE(dialogs.texts(), notices);
    for (const ScriptedDialogs::Message &m : dialogs.messages)
        QCOMPARE(m.type, TMsgDlgType::mtInformation);
}

void ComboTest::addToJvComboFailure()
{
    ScriptedDialogs dialogs;
    bool failed = false;
    // Only the first message throws: std::exchange returns false once and sets the flag, so the
    // error report that follows is recorded.
    dialogs.onMessage = [&failed] {
        if (!std::exchange(failed, true))
            throw EError(QStringLiteral("panne"));
    };
    TJvComboBox combo;
    // An empty text argument makes the call use the edit line's "Merci", which is new, so the
    // announcement is tried and throws.
    combo.SetText(QStringLiteral("Merci"));
    combo.SetItems({QStringLiteral("Bonjour,")});
    QVERIFY(!AddToJvCombo(&combo, QString(), false, true));
    // The error is reported as a custom-type message and the call returns false.
    QCOMPARE(dialogs.texts().last(), QStringLiteral("ERR:AddToJvCombo =>panne"));
    QCOMPARE(dialogs.messages.last().type, TMsgDlgType::mtCustom);
    QCOMPARE(combo.Items(), QStringList{QStringLiteral("Bonjour,")}); // left as it was
}

void ComboTest::deleteListItem_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("remaining");
    // Only the first entry equal to "alpha" with case ignored is removed; "ALPHA" stays.
    QTest::newRow("first equal entry only") << QStringList{"Alpha", "beta", "ALPHA"} << "alpha" << true
                                            << QStringList{"beta", "ALPHA"};
    // Accented letters are compared as they are, so "Été" and "ÉTÉ" differ, while "Rdv.été" equals
    // "RDV.été" because only a to z are folded.
    QTest::newRow("accented letters must match") << QStringList{QStringLiteral("Été")} << QStringLiteral("ÉTÉ")
                                                 << false << QStringList{QStringLiteral("Été")};
    QTest::newRow("accents equal, a to z folded") << QStringList{QStringLiteral("Rdv.été")}
                                                  << QStringLiteral("RDV.été") << true << QStringList();
    // Equality is of the whole text, not a prefix, so "xy" leaves "x"; an empty list gives false.
    QTest::newRow("no equal entry") << QStringList{"x"} << "xy" << false << QStringList{"x"};
    QTest::newRow("empty list") << QStringList() << "x" << false << QStringList();
}

void ComboTest::deleteListItem()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(bool, deleted);
    QFETCH(QStringList, remaining);
    // DeleteListItem works on a plain QListWidget, with no combo needed.
    QListWidget list;
    list.addItems(entries);
    QCOMPARE(DeleteListItem(text, &list), deleted);
    QStringList after;
    for (int i = 0; i < list.count(); ++i)
        after << list.item(i)->text();
    QCOMPARE(after, remaining);
}

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ComboTest)
#include "tst_combo.moc"
