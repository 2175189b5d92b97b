// Phrase lists in the window: learning a typed phrase when the focus leaves
// a list, inserting and deleting phrases from the lists' pop-up menu, and a
// phrase typed just before the window closes.
#include "FormFixture.h"

#include "lib/TextFile.h"
#include "lib/kx32_ini.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

namespace {

// Text of the information message shown when a phrase is added to a list.
QString notice(const QString &phrase)
{
    return QStringLiteral("\"%1\" ajouté à la liste").arg(phrase);
}

// Types text as key presses; keys of non-ASCII characters carry only their text.
void typeText(QWidget *widget, const QString &text)
{
    // ASCII characters go through keyClick; any other character is sent as Key_unknown with only
    // its text, which the edit line still inserts.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The window started with its lists shown, the editor holding a short text.
struct PhraseWindow : FormFixture {
    TForm1 *w = nullptr;

    // Starts the window, shows the lists, and puts the caret at 6, between "Début " and "fin", so
    // each insertion lands before "fin".
    PhraseWindow()
    {
        w = start();
        w->chk_LISTES->trigger();
        w->RTF->SetText(QStringLiteral("Début fin"));
        w->RTF->SetSelStart(6);
        // A short wait lets the events from showing the lists be handled before a test acts.
        QTest::qWait(10);
    }

    // Focus into a list, its edit line replaced by typing.
    void type(TJvComboBox *list, const QString &text)
    {
        // The edit line is emptied by Select All and Delete before typing, and the final check
        // confirms the list shows exactly what was typed.
        list->Edit()->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), list->Edit());
        list->Edit()->selectAll();
        QTest::keyClick(list->Edit(), Qt::Key_Delete);
        typeText(list->Edit(), text);
        QCOMPARE(list->Text(), text);
    }
    void click(TJvComboBox *list, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QListWidget *view = list->List();
        // Clicks the centre of the given row in the list's viewport.
        QTest::mouseClick(view->viewport(), button, {}, view->visualItemRect(view->item(row)).center());
    }
    // A click into the editor, as the user leaves a list.
    void clickEditor()
    {
        // The point is inside the editor, away from the lists; the caret is reset afterwards
        // because the click moves it.
        QTest::mouseClick(w->RTF->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RTF));
        w->RTF->SetSelStart(6);
    }
};

} // namespace

class TestPhrases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void learning_data();
    void learning();
    void selectedPhraseIsNotLearnedAgain();
    void deleteThenLeaveLearnsNothing();
    void rightClickActsOnThePhraseUnderThePointer();
    void pastedLinesAreOnePhrase();
    void leavingTheWindowLearnsNothing();
    void insert();
    void insertWithoutSelection();
    void doubleClickInsertsNothing();
    void fontSizeBox();
    void otherControlsAreLeftAlone();
    void closeLearnsTheTypedPhrase_data();
    void closeLearnsTheTypedPhrase();
    void menuAndLayout();
};

void TestPhrases::learning_data()
{
    // Each row gives the list index, the text typed, the items expected after leaving, and the
    // notices expected.
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("notices");

    const QStringList hello{QStringLiteral("Bonjour,")};
    // An empty edit line learns nothing and shows nothing.
    QTest::newRow("empty edit line") << 4 << QString() << QStringList() << QStringList();
    // "bonjour," is taken as the existing "Bonjour,", so case of ASCII letters is ignored.
    QTest::newRow("present in another case") << 0 << QStringLiteral("bonjour,") << hello << QStringList();
    QTest::newRow("new phrase") << 0 << QStringLiteral("Bonne journée")
                                << QStringList{QStringLiteral("Bonjour,"), QStringLiteral("Bonne journée")}
                                << QStringList{notice(QStringLiteral("Bonne journée"))};
    // "CHÈRE MADAME," is learned beside "Chère madame,", so the case-blind comparison does not
    // fold È to è.
    QTest::newRow("accented capitals differ")
        << 1 << QStringLiteral("CHÈRE MADAME,")
        << QStringList{QStringLiteral("Chère madame,"), QStringLiteral("CHÈRE MADAME,")}
        << QStringList{notice(QStringLiteral("CHÈRE MADAME,"))};
    // A phrase of blanks only is learned, and a leading blank makes a phrase distinct from its
    // trimmed form.
    QTest::newRow("blanks only") << 5 << QStringLiteral("   ") << QStringList{QStringLiteral("   ")}
                                 << QStringList{notice(QStringLiteral("   "))};
    QTest::newRow("untrimmed") << 2 << QStringLiteral(" Merci de confirmer")
                               << QStringList{QStringLiteral("Merci de confirmer"), QStringLiteral(" Merci de confirmer")}
                               << QStringList{notice(QStringLiteral(" Merci de confirmer"))};
}

void TestPhrases::learning()
{
    QFETCH(int, list);
    QFETCH(QString, typed);
    QFETCH(QStringList, items);
    QFETCH(QStringList, notices);
    PhraseWindow f;
    TJvComboBox *combo = f.w->Liste[list];
    f.type(combo, typed);
    // Messages raised while typing are cleared so only those from leaving the list are checked.
    f.dialogs.clear();

    f.clickEditor();
    QCOMPARE(combo->Items(), items);
    QCOMPARE(f.dialogs.texts(), notices);
    for (const ScriptedDialogs::Message &m : f.dialogs.messages)
        QCOMPARE(m.type, TMsgDlgType::mtInformation);
    // Leaving keeps the typed text in the edit line instead of replacing it with the item.
    QCOMPARE(combo->Text(), typed);

    // Leaving once more finds the phrase in place; Tab leaves as well.
    combo->Edit()->setFocus(Qt::MouseFocusReason);
    f.dialogs.clear();
    QTest::keyClick(combo->Edit(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != combo->Edit());
    QCOMPARE(combo->Items(), items);
    QCOMPARE(f.dialogs.texts(), QStringList());
}

void TestPhrases::selectedPhraseIsNotLearnedAgain()
{
    PhraseWindow f;
    // List 3 starts with one phrase; the added one becomes row 1, and choosing it must not add a
    // copy.
    TJvComboBox *list = f.w->Liste[3];
    list->AddItem(QStringLiteral("Cordialement,"));
    f.click(list, 1);
    QCOMPARE(list->Text(), QStringLiteral("Cordialement,"));
    f.clickEditor();
    QCOMPARE(list->ItemCount(), 2);
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// A deleted phrase stays deleted: the edit line lets it go, and leaving the
// list learns nothing.
void TestPhrases::deleteThenLeaveLearnsNothing()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[1];
    f.click(list, 0);
    // Supprimer2 removes the selected phrase and clears the edit line, so the later leave has
    // nothing to learn.
    f.w->Supprimer2->trigger();
    QCOMPARE(list->ItemCount(), 0);
    QCOMPARE(list->Text(), QString());
    QCOMPARE(f.dialogs.texts(), QStringList());

    // With nothing selected, "Supprimer" does nothing.
    f.w->Supprimer2->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList());

    f.clickEditor();
    QCOMPARE(list->Items(), QStringList());
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// A right click on a phrase selects it before the menu opens, right after
// start too; a right click beside the phrases keeps the error of no selection.
void TestPhrases::rightClickActsOnThePhraseUnderThePointer()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[1];
    // A right click must select the row and put the focus in the edit line, so Insrer1 acts on
    // that list.
    f.click(list, 0, Qt::RightButton);
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), list->Edit());
    f.w->Insrer1->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList());
    // The phrase and two paragraph breaks are inserted at the caret, before "fin".
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début Chère madame,\r\n\r\nfin"));

    TJvComboBox *other = f.w->Liste[0];
    QListWidget *view = other->List();
    // A point 3 pixels above the bottom of the viewport is below the single row, so nothing is
    // selected and Insrer1 reports index -1.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(5, view->viewport()->height() - 3));
    QCOMPARE(other->ItemIndex(), -1);
    f.w->Insrer1->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Index de liste hors limites (-1)")});
}

// A pasted text of several lines is learned as one phrase, its line breaks
// turned into spaces, and comes back as one phrase.
void TestPhrases::pastedLinesAreOnePhrase()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[4];
    list->Edit()->setFocus(Qt::MouseFocusReason);
    // The pasted text holds a CR LF and a trailing LF, and each break becomes one space.
    QGuiApplication::clipboard()->setText(QStringLiteral("Merci de votre retour.\r\nÀ bientôt\n"));
    QTest::keyClick(list->Edit(), Qt::Key_V, Qt::ControlModifier);
    f.clickEditor();
    const QString phrase = QStringLiteral("Merci de votre retour. À bientôt ");
    QCOMPARE(list->Items(), QStringList{phrase});
    QCOMPARE(list->Text(), phrase);
    // List 4 is saved in Liste5.txt; the file must hold a single non-empty line.
    QFile side(f.app.file(QStringLiteral("Liste5.txt")));
    QVERIFY(side.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(side.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 1);
}

// Switching to another window, or minimizing, is not leaving the list.
void TestPhrases::leavingTheWindowLearnsNothing()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[4];
    f.type(list, QStringLiteral("À bientôt"));

    // Activating another window, then minimizing and restoring, moves the focus without leaving
    // the list inside the window.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    f.w->setWindowState(Qt::WindowMinimized);
    QTest::qWait(50);
    f.w->showNormal();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    QCOMPARE(list->ItemCount(), 0);
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// The selected phrase, not the edit line, lands over the editor's selection
// with two paragraph breaks; the focus stays in the list.
void TestPhrases::insert()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[3];
    // Selects "fin", which the inserted phrase replaces.
    f.w->RTF->SetSelLength(3);
    f.type(list, QStringLiteral("Bien")); // selects the phrase it begins
    f.click(list, 0, Qt::RightButton);
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(list->Text(), QStringLiteral("Bien cordialement."));

    f.w->Insrer1->trigger();
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début Bien cordialement.\r\n\r\n"));
    // The expected caret is 6 for "Début ", 18 for the phrase and 2 for the two paragraph breaks,
    // one position each.
    QCOMPARE(f.w->RTF->SelStart(), 6 + 18 + 2);
    QCOMPARE(f.w->RTF->SelLength(), 0);
    QCOMPARE(QApplication::focusWidget(), list->Edit());
    QCOMPARE(f.dialogs.texts(), QStringList());

    f.clickEditor();
    // The phrase was already in the list, so leaving adds nothing.
    QCOMPARE(list->Items(), QStringList{QStringLiteral("Bien cordialement.")});
}

void TestPhrases::insertWithoutSelection()
{
    PhraseWindow f;
    TJvComboBox *list = f.w->Liste[0];
    list->Edit()->setFocus(Qt::MouseFocusReason);
    QCOMPARE(list->ItemIndex(), -1);
    f.w->Insrer1->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Index de liste hors limites (-1)")});
    // Insert with no selected row shows an error, not an information, and leaves the editor
    // unchanged.
    QCOMPARE(f.dialogs.messages.first().type, TMsgDlgType::mtError);
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début fin"));
}

void TestPhrases::doubleClickInsertsNothing()
{
    PhraseWindow f;
    // Lists 0 and 2: a double click selects row 0 but must not insert it.
    for (int i : {0, 2}) {
        TJvComboBox *list = f.w->Liste[i];
        QListWidget *view = list->List();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(0)).center());
        QCOMPARE(list->ItemIndex(), 0);
    }
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début fin"));
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// The font-size box is one of the combo boxes the menu acts on.
void TestPhrases::fontSizeBox()
{
    PhraseWindow f;
    TJvComboBox *size = f.w->combosize;
    size->Edit()->setFocus(Qt::MouseFocusReason);
    // Row 3 of the size box is "14"; after Supprimer2 it is gone from the items, yet the edit line
    // still shows 14.
    size->SetItemIndex(3);
    f.w->Insrer1->trigger();
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début 14\r\n\r\nfin"));
    f.w->Supprimer2->trigger();
    QCOMPARE(size->Items(), (QStringList{"8", "10", "12", "16", "18", "20"}));
    QCOMPARE(size->Text(), QStringLiteral("14"));
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// With the focus on any other control, the menu's commands do nothing.
void TestPhrases::otherControlsAreLeftAlone()
{
    PhraseWindow f;
    // HEURES is a combo box outside the menu's reach; its 9 items must survive both commands.
    f.w->HEURES->SetItemIndex(0);
    for (QWidget *target : {static_cast<QWidget *>(f.w->RTF), static_cast<QWidget *>(f.w->HEURES->Edit())}) {
        target->setFocus(Qt::MouseFocusReason);
        f.w->Insrer1->trigger();
        f.w->Supprimer2->trigger();
    }
    QCOMPARE(f.w->RTF->Text(), QStringLiteral("Début fin"));
    QCOMPARE(f.w->HEURES->ItemCount(), 9);
    QCOMPARE(f.dialogs.texts(), QStringList());
}

void TestPhrases::closeLearnsTheTypedPhrase_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Each row is the side file before and after; the learned phrase is appended in the file's own
    // encoding, byte-order mark kept.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbfMerci\r\n")
                                     << QByteArray("\xef\xbb\xbfMerci\r\n\xc3\x80 bient\xc3\xb4t\r\n");
    QTest::newRow("8-bit") << QByteArray("R\xe9ponse\r\n") << QByteArray("R\xe9ponse\r\n\xc0 bient\xf4t\r\n");
    // The lengths are given because the bytes hold NULs, where QByteArray(const char *) would
    // stop: 2 mark bytes plus 4 units of 2 bytes make 10, and 11 more units make 32.
    QTest::newRow("UTF-16 LE") << QByteArray("\xff\xfeO\0k\0\r\0\n\0", 10)
                               << QByteArray("\xff\xfeO\0k\0\r\0\n\0\xc0\0 \0b\0i\0e\0n\0t\0\xf4\0t\0\r\0\n\0", 32);
}

void TestPhrases::closeLearnsTheTypedPhrase()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    FormFixture f;
    // The side file is written before the window starts so list 2 loads it from Liste3.txt.
    f.app.write(QStringLiteral("Liste3.txt"), before);
    TForm1 *w = f.start();
    w->chk_LISTES->trigger();
    TJvComboBox *list = w->Liste[2];
    list->Edit()->setFocus(Qt::MouseFocusReason);
    list->Edit()->selectAll();
    typeText(list->Edit(), QStringLiteral("À bientôt"));

    // The window closes with the phrase still typed; closing must learn it, show its notice and
    // append it to the file.
    f.close();
    QCOMPARE(f.dialogs.texts(), QStringList{notice(QStringLiteral("À bientôt"))});
    QCOMPARE(f.app.read(QStringLiteral("Liste3.txt")), after);
}

void TestPhrases::menuAndLayout()
{
    PhraseWindow f;
    QMenu *menu = f.w->PopupCombo;
    const QList<QAction *> actions = menu->actions();
    // The pop-up menu of the lists holds exactly Insrer1, a separator and Supprimer2, with Insrer1
    // as the bold default.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0], f.w->Insrer1);
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2], f.w->Supprimer2);
    QCOMPARE(menu->defaultAction(), f.w->Insrer1);
    QCOMPARE(f.w->Insrer1->text(), QStringLiteral("Insérer"));
    QCOMPARE(f.w->Supprimer2->text(), QStringLiteral("Supprimer"));
    for (QAction *a : {f.w->Insrer1, f.w->Supprimer2}) {
        QVERIFY(!a->icon().isNull());
        QVERIFY(a->shortcut().isEmpty());
    }

    // At a width of 903 the panel spans the window, and each of the 6 lists is 903 / 6 = 150
    // pixels wide, the last one taking up to the panel's right edge.
    f.w->resize(903, 470);
    QTest::qWait(20);
    QCOMPARE(f.w->PANEL_LISTES->height(), 73);
    QCOMPARE(f.w->PANEL_LISTES->width(), f.w->width());
    for (TJvComboBox *list : f.w->Liste)
        QCOMPARE(list->height(), 71);
    QListWidget *rows = f.w->Liste[0]->List();
    rows->addItem(QStringLiteral("Bonsoir,"));
    // Rows are 13 pixels high and follow one another without gaps.
    QCOMPARE(rows->visualItemRect(rows->item(0)).height(), 13);
    QCOMPARE(rows->visualItemRect(rows->item(1)).top(), rows->visualItemRect(rows->item(0)).top() + 13);
    QCOMPARE(f.w->Liste[4]->width(), 903 / 6);
    QCOMPARE(f.w->Liste[5]->geometry().right(), f.w->PANEL_LISTES->width() - 1);

    // The menu opens on a right click in any list.
    bool shown = false;
    // The timer records whether the menu is up and closes it, so a menu run with its own event
    // loop lets sendEvent return.
    QTimer::singleShot(50, menu, [&] {
        shown = menu->isVisible();
        menu->close();
    });
    QWidget *viewport = f.w->Liste[1]->List()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    QVERIFY(shown);
}
QTEST_MAIN(TestPhrases)
#include "tst_phrases.moc"
