// Pop-up menus: columns, keys, mouse, bold default items, radio marks, and
// the window's menus built with them.
#include "FormFixture.h"

#include "platform/Application.h"
#include "platform/Icons.h"
#include "platform/PopupMenu.h"
#include "platform/RichEdit.h"

#include <QActionGroup>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QToolBar>
#include <QWidgetAction>
#include <QStyleFactory>
#include <QTimer>
#include <QStyleOptionMenuItem>

namespace {
// A menu of two columns: Alpha, Bravo, -, Charlie | Delta, Echo.
struct TwoColumns {
    TPopupMenu menu;
    QAction *alpha = menu.addAction(QStringLiteral("&Alpha"));
    QAction *bravo = menu.addAction(QStringLiteral("&Bravo"));
    QAction *separator = menu.addSeparator();
    QAction *charlie = menu.addAction(QStringLiteral("&Charlie"));
    QAction *columnBreak = menu.addColumnBreak();
    QAction *delta = menu.addAction(QStringLiteral("&Delta"));
    QAction *echo = menu.addAction(QStringLiteral("&Echo"));

    // Set by the triggered connection to the last action chosen; it stays null when nothing is
    // chosen, which the tests use to detect that no choice was made.
    QAction *chosen = nullptr;
    TwoColumns()
    {
        QObject::connect(&menu, &QMenu::triggered, [this](QAction *a) { chosen = a; });
    }
    // Shows the menu without a local event loop and waits until its window is exposed, so item
    // rectangles and key routing are ready when it returns.
    bool open()
    {
        menu.popup(QPoint(50, 50));
        return QTest::qWaitForWindowExposed(&menu);
    }
};
} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnBreakLaysOutTwoColumns();
    void arrowKeysMoveWithinAndAcrossColumns();
    void lettersAndMouseChooseInAnyColumn_data();
    void lettersAndMouseChooseInAnyColumn();
    void disabledItemIsNotChosen();
    void execReturnsTheChosenItem();
    void boldDefaultItemKeepsItsRow();
    void radioItemsHaveRoundMarks();
    void windowMenus();
    void imageListWithoutTheme();
    void menuItemsShowIcons();
};

void TestMenu::columnBreakLaysOutTwoColumns()
{
    TwoColumns m;
    QVERIFY(m.open());
    // The break itself belongs to no column (-1), while the separator before Charlie stays in
    // column 0.
    QCOMPARE(m.menu.columnCount(), 2);
    QCOMPARE(m.menu.columnOf(m.charlie), 0);
    QCOMPARE(m.menu.columnOf(m.delta), 1);
    QCOMPARE(m.menu.columnOf(m.columnBreak), -1);
    const QRect a = m.menu.itemRect(m.alpha), c = m.menu.itemRect(m.charlie);
    const QRect d = m.menu.itemRect(m.delta), e = m.menu.itemRect(m.echo);
    QCOMPARE(d.top(), a.top());              // the second column starts at the top
    QVERIFY(d.left() > a.right() + 2);       // beside the first, with room for the bar
    // Rows within a column are packed with no gap: Echo starts one pixel below Delta's last row.
    QCOMPARE(e.top(), d.bottom() + 1);
    // Column 0 has three rows plus a separator against two rows in column 1, so Charlie lies below
    // Echo.
    QVERIFY(c.top() > e.top());              // the first column is the longer
    QVERIFY(m.menu.rect().contains(e));
    QVERIFY(m.menu.rect().contains(c));
    // The two-column layout must size the window exactly to its hint, with both columns inside the
    // menu's rect.
    QCOMPARE(m.menu.size(), m.menu.sizeHint());
    // Hit testing must map a point in the second column back to its action.
    QCOMPARE(m.menu.itemAt(d.center()), m.delta);
    // The walk over the items (key routing) passes the break by.
    QVERIFY(m.columnBreak->isSeparator());
}

// Walk over the layout: column 0 rows are Alpha, Bravo, separator, Charlie; column 1 rows are
// Delta, Echo. Left and Right keep the row, Down and Up wrap over the whole menu.
void TestMenu::arrowKeysMoveWithinAndAcrossColumns()
{
    TwoColumns m;
    QVERIFY(m.open());
    QTest::keyClick(&m.menu, Qt::Key_Down);
    QCOMPARE(m.menu.activeAction(), m.alpha);
    QTest::keyClick(&m.menu, Qt::Key_Right);
    QCOMPARE(m.menu.activeAction(), m.delta);
    // Right from the last column stays put instead of wrapping.
    QTest::keyClick(&m.menu, Qt::Key_Right); // no third column
    QCOMPARE(m.menu.activeAction(), m.delta);
    QTest::keyClick(&m.menu, Qt::Key_Down);
    QCOMPARE(m.menu.activeAction(), m.echo);
    // Left from Echo (row 1 of column 1) lands on row 1 of column 0, Bravo.
    QTest::keyClick(&m.menu, Qt::Key_Left);
    QCOMPARE(m.menu.activeAction(), m.bravo); // the item beside
    QTest::keyClick(&m.menu, Qt::Key_Down);   // over the separator
    QCOMPARE(m.menu.activeAction(), m.charlie);
    // Charlie sits on row 3, below the end of column 1, so Right falls back to Echo, the lowest
    // item there.
    QTest::keyClick(&m.menu, Qt::Key_Right);  // the nearest of the shorter column
    QCOMPARE(m.menu.activeAction(), m.echo);
    // Down from the last item of the last column wraps to the first item of the menu; Up from
    // Alpha wraps back to Echo.
    QTest::keyClick(&m.menu, Qt::Key_Down);   // round to the first
    QCOMPARE(m.menu.activeAction(), m.alpha);
    QTest::keyClick(&m.menu, Qt::Key_Up);
    QCOMPARE(m.menu.activeAction(), m.echo);
    // Echo again goes Left to Bravo, and Return then triggers it and closes the menu.
    QTest::keyClick(&m.menu, Qt::Key_Left);
    QTest::keyClick(&m.menu, Qt::Key_Return);
    QCOMPARE(m.chosen, m.bravo);
    QVERIFY(!m.menu.isVisible());
}

// Each row is a key and its modifiers, or -1 for a mouse click on Delta, and the text of the item
// expected to be chosen.
void TestMenu::lettersAndMouseChooseInAnyColumn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letter, first column") << int(Qt::Key_C) << 0 << "&Charlie";
    QTest::newRow("letter, second column") << int(Qt::Key_E) << 0 << "&Echo";
    QTest::newRow("Alt and letter") << int(Qt::Key_D) << int(Qt::AltModifier) << "&Delta";
    QTest::newRow("click, second column") << -1 << 0 << "&Delta";
}

void TestMenu::lettersAndMouseChooseInAnyColumn()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TwoColumns m;
    QVERIFY(m.open());
    // Negative keys stand for the mouse row, which hovers first so that Delta becomes active
    // before the click.
    if (key >= 0) {
        QTest::keyClick(&m.menu, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
        const QPoint at = m.menu.itemRect(m.delta).center();
        QTest::mouseMove(&m.menu, at);
        QCOMPARE(m.menu.activeAction(), m.delta);
        QTest::mouseClick(&m.menu, Qt::LeftButton, {}, at);
    }
    QFETCH(QString, expected);
    QVERIFY(m.chosen);
    QCOMPARE(m.chosen->text(), expected);
    QVERIFY(!m.menu.isVisible());
}

// Neither the mnemonic nor a click reaches a disabled item, and a stray release must not close the
// menu.
void TestMenu::disabledItemIsNotChosen()
{
    TwoColumns m;
    m.delta->setEnabled(false);
    QVERIFY(m.open());
    QTest::keyClick(&m.menu, Qt::Key_D);
    QTest::mouseClick(&m.menu, Qt::LeftButton, {}, m.menu.itemRect(m.delta).center());
    QCOMPARE(m.chosen, nullptr);
    // The release of the click that opened the menu chooses nothing.
    QTest::mouseRelease(&m.menu, Qt::RightButton, {}, m.menu.itemRect(m.alpha).center());
    QCOMPARE(m.chosen, nullptr);
    QVERIFY(m.menu.isVisible());
    m.menu.hide();
}

void TestMenu::execReturnsTheChosenItem()
{
    TwoColumns m;
    // exec runs its own event loop and blocks until a choice, so the key press is queued
    // beforehand; the zero timer fires inside that loop once the menu is up.
    QTimer::singleShot(0, &m.menu, [&m] {
        QVERIFY(QTest::qWaitForWindowExposed(&m.menu));
        QTest::keyClick(&m.menu, Qt::Key_E);
    });
    QCOMPARE(m.menu.exec(QPoint(30, 30)), m.echo);
    QCOMPARE(m.chosen, m.echo);
}

void TestMenu::boldDefaultItemKeepsItsRow()
{
    // The default item is drawn bold under this application style, which is what makes its row
    // wider than a plain one.
    TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri"));
    TPopupMenu menu;
    // A long caption with a shortcut makes any shortfall in the bold width visible.
    const QString caption = QStringLiteral("Insérer le contenu du fichier dans le message en cours");
    QAction *item = menu.addAction(caption);
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    menu.addAction(QStringLiteral("Ajouter le contenu du fichier à la fin du message en cours"));
    menu.setDefaultAction(item);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    QStyleOptionMenuItem opt;
    opt.initFrom(&menu);
    QFont bold = menu.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QString shortcut = item->shortcut().toString(QKeySequence::NativeText);
    // The bold caption, a space and the bold shortcut fit in the row.
    const int needed = fm.horizontalAdvance(caption) + fm.horizontalAdvance(QLatin1Char(' '))
                       + fm.horizontalAdvance(shortcut);
    QVERIFY2(menu.itemRect(item).width() > needed,
             qPrintable(QStringLiteral("%1 <= %2").arg(menu.itemRect(item).width()).arg(needed)));
    // The menu window must also be wide enough to hold the widened row.
    QVERIFY(menu.width() >= menu.itemRect(item).right());
    menu.hide();
    // Clears the application-wide style sheet so later tests are not drawn with it.
    qApp->setStyleSheet(QString());
}

void TestMenu::radioItemsHaveRoundMarks()
{
    // The window's Mini and Maxi form one exclusive group.
    {
        FormFixture f;
        // The first block only checks the window's actions; the fixture is destroyed at the
        // closing brace before the drawing checks run.
        TForm1 *w = f.start(false);
        QActionGroup *group = w->AfficherMINI->actionGroup();
        QVERIFY(group && group->isExclusive());
        QCOMPARE(w->AfficherMAXI->actionGroup(), group);
        QVERIFY(w->MenuAfficher->actions().contains(w->AfficherMINI));
    }
    // Their mark is round where a check item's is a tick.
    std::unique_ptr<QStyle> style(MenuMarksStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    // Draws a checked, enabled menu mark of the given kind into a white 16 by 16 image, with all
    // text roles black so the ink is dark.
    auto mark = [&](QStyleOptionMenuItem::CheckType type, QStyle *by) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionMenuItem opt;
        opt.rect = image.rect();
        opt.checkType = type;
        opt.checked = true;
        opt.state = QStyle::State_On | QStyle::State_Enabled;
        opt.palette.setColor(QPalette::WindowText, Qt::black);
        opt.palette.setColor(QPalette::Text, Qt::black);
        opt.palette.setColor(QPalette::ButtonText, Qt::black);
        by->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &opt, &p, nullptr);
        return image;
    };
    const QImage radio = mark(QStyleOptionMenuItem::Exclusive, style.get());
    const QImage tick = mark(QStyleOptionMenuItem::NonExclusive, style.get());
    // The exclusive mark must differ from the check mark, while the check mark must stay pixel for
    // pixel the same as plain Fusion's.
    QVERIFY(radio != tick);
    QCOMPARE(tick, mark(QStyleOptionMenuItem::NonExclusive, plain.get())); // check items keep theirs
    // Round: about the same ink mirrored either way, the centre inked.
    auto symmetric = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(image.pixel(x, y));
                if (qAbs(g - qGray(image.pixel(image.width() - 1 - x, y))) > 60
                    || qAbs(g - qGray(image.pixel(x, image.height() - 1 - y))) > 60)
                    return false;
            }
        return true;
    };
    QVERIFY(symmetric(radio));
    // Pixel (8, 8) is about the centre of the 16 by 16 image; a grey below 100 means the mark is
    // filled there, not just a ring.
    QVERIFY(qGray(radio.pixel(8, 8)) < 100);
}

void TestMenu::windowMenus()
{
    FormFixture f;
    TForm1 *w = f.start();
    // Every pop-up menu of the window must be a TPopupMenu, so the casts must succeed.
    auto *files = qobject_cast<TPopupMenu *>(w->Popup_files);
    auto *editor = qobject_cast<TPopupMenu *>(w->PopupRTF);
    QVERIFY(files && editor);
    for (QMenu *m : {w->Popup_Numeros, w->PopupCombo, w->Popup_LISTE})
        QVERIFY(qobject_cast<TPopupMenu *>(m));

    QCOMPARE(files->columnCount(), 2);
    QCOMPARE(files->columnOf(w->Explorer), 0);
    QCOMPARE(files->columnOf(w->chk_ReadOnly), 1);
    QCOMPARE(editor->columnCount(), 2);
    QCOMPARE(editor->columnOf(w->Supprimertouselsstyles1), 0);
    for (QAction *a : {w->InsrerunemarquedInsertion1, w->Insrerunboitedesaisie1,
                       w->Insreruenbotedesaisieavecvaleurpardfaut1})
        QCOMPARE(editor->columnOf(a), 1);

    // An item of the second column answers its key like any other.
    w->RTF->SetText(QString());
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    // Ctrl+Shift+J must reach a second-column item through the editor; the marker text " [?] " in
    // the emptied editor shows it ran.
    QTest::keyClick(w->RTF, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral(" [?] "));

    // Opened on the editor, the menu reaches its second column by the arrows.
    QSignalSpy chosen(w->Insrerunboitedesaisie1, &QAction::triggered);
    editor->popup(w->RTF->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // From the top, two Down presses reach the second row of column 0, and Right takes the item on
    // that row in column 1.
    QTest::keyClick(editor, Qt::Key_Down);  // "Nouveau"
    QTest::keyClick(editor, Qt::Key_Down);  // "Effacer"
    QTest::keyClick(editor, Qt::Key_Right); // the second marker item, beside it
    QCOMPARE(editor->activeAction(), w->Insrerunboitedesaisie1);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
}

void TestMenu::imageListWithoutTheme()
{
    // On a machine without an icon theme every image is the program's own,
    // with something drawn on it.
    const QString theme = QIcon::themeName();
    // A theme name that cannot exist forces every lookup onto the program's built-in images.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QSet<QByteArray> distinct;
    for (int i = 0; i < imgCount; ++i) {
        // Each image is rendered at 16 by 16 and converted so that its pixels can be read and its
        // bytes compared.
        const QImage image = ImageListIcon(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(QString::number(i)));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        // At least four pixels with any alpha count as something drawn; an index that draws
        // nothing fails with its number.
        QVERIFY2(inked >= 4, qPrintable(QString::number(i)));
        // The raw bytes of each image go into a set, so identical images collapse to one entry.
        distinct.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    // At most three indexes may repeat an image already seen; the theme is restored before the
    // range and theme-name checks.
    QVERIFY(distinct.size() >= imgCount - 3); // a few images serve twice at most
    QIcon::setThemeName(theme);
    // imgCount is one past the last index, and asking for it yields a null icon.
    QVERIFY(ImageListIcon(imgCount).isNull());
    QVERIFY(!ImageThemeName(imgSave).isEmpty());
    QVERIFY(ImageThemeName(imgBold).isEmpty()); // the French "G" whatever the theme
}

void TestMenu::menuItemsShowIcons()
{
    FormFixture f;
    TForm1 *w = f.start(false);
    // Every command that stands in a menu or on the tool bar has an icon,
    // and so has every item of the menus but the check items, which show
    // their mark, and the descriptions of the markers.
    QList<QAction *> shown;
    // Gathers the actions of every pop-up menu, every menu of the menu bar and the tool bar.
    for (QMenu *menu : {w->Popup_files, w->PopupRTF, w->Popup_Numeros, w->PopupCombo, w->Popup_LISTE,
                        w->MenuFichier, w->MenuAfficher, w->MenuOptions, w->MenuAide})
        shown << menu->actions();
    shown << w->JvToolBar1->actions();
    for (QAction *a : std::as_const(w->ActionList1))
        if ((shown.contains(a) && !a->isCheckable()) || w->JvToolBar1->actions().contains(a))
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
    // Items that are not all in the action list are checked by name, markers included.
    for (QAction *a : {w->mnu_Erase, w->Quitter1, w->Rafraichir1, w->Supprimer1, w->Enregistrerlemessagesous2,
                       w->Explorer, w->Effacer1, w->Enregistrer1, w->Supprimertouselsstyles1,
                       w->InsrerunemarquedInsertion1, w->Insrerunboitedesaisie1,
                       w->Insreruenbotedesaisieavecvaleurpardfaut1, w->Insrer1, w->Supprimer2, w->Supprimer3,
                       w->Purger1, w->Restaurer1, w->rier1, w->Pourinsreruntexte1})
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
}

int main(int argc, char **argv)
{
    // The application object must exist before the test object and before qExec, since the tests
    // build widgets and styles.
    TApplication app(argc, argv);
    TestMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menu.moc"
