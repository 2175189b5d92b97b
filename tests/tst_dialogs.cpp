// The toolkit's dialogs as the user sees them: in French, centred on the
// screen, with their whole caption.
#include "TestSupport.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {
// Runs `act` on the next modal dialog other than `previous` once it is shown.
void onNextDialog(std::function<void(QWidget *)> act, QWidget *previous = nullptr)
{
    // The timer is created on the heap and outlives this call. It polls every 10 ms until a
    // matching dialog shows, then stops and schedules its own deletion. This lets the caller open
    // the dialog afterwards, usually through a blocking call.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act, previous] {
        QWidget *dialog = QApplication::activeModalWidget();
        // Passing `previous` lets a nested watcher wait for the dialog opened from inside the
        // first one, such as a question raised over the file dialog. A modal widget that is not
        // yet visible is simply retried at the next tick.
        if (!dialog || dialog == previous || !dialog->isVisible())
            return;
        // The timer stops before `act` runs because `act` may open another modal dialog. That
        // dialog's event loop would otherwise fire this timer again and hand the new dialog to
        // `act` too.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(10);
}

// Gathers the text of every label and then every button under the dialog. A test can then look for
// a translated string without knowing which widget holds it.
QStringList texts(QWidget *dialog)
{
    QStringList out;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        out << label->text();
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        out << button->text();
    return out;
}

// The primary screen's area left free by panels, which both the centring check and the width
// checks measure against.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveDialogInFrench();
    void toolkitMenusInFrench();
    void dialogsCentredOnScreen_data();
    void dialogsCentredOnScreen();
    void inputShowsWholeCaption_data();
    void inputShowsWholeCaption();
};

void TestDialogs::saveDialogInFrench()
{
    TempAppDir app;
    app.write(QStringLiteral("RTF/copie.RTF"), "{\\rtf1 x}");
    QtDialogs dialogs;
    SaveDialogOptions options;
    options.title = QStringLiteral("Enregistrer le message");
    options.initialDir = app.messageDir();
    options.defaultExt = QStringLiteral("RTF");
    options.fileName = QStringLiteral("copie.RTF");

    QStringList seen, asked;
    // Runs once the save dialog shows. It records the dialog's texts, arms a second watcher for
    // the overwrite question, and then clicks Save on the name already filled in, which points at
    // an existing file.
    onNextDialog([&](QWidget *dialog) {
        seen = texts(dialog);
        // Saving over the existing file asks first; "Non" goes back to the dialog.
        onNextDialog([&, dialog](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            QVERIFY(box);
            asked = texts(box);
            box->button(QMessageBox::No)->click();
            // `reject` is queued on the file dialog rather than called here. It therefore runs
            // after the question box has closed and control is back in the file dialog, so
            // `saveDialog` returns false.
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->reject(); });
        }, dialog);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Save)->click();
    });
    QString chosen;
    QVERIFY(!dialogs.saveDialog(options, chosen));

    QVERIFY2(seen.contains(QStringLiteral("&Nom de fichier :")), qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY2(seen.contains(QStringLiteral("&Enregistrer")), qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY2(seen.contains(QStringLiteral("Annuler")), qPrintable(seen.join(QLatin1Char('|'))));
    QVERIFY2(!seen.contains(QStringLiteral("File &name:")), qPrintable(seen.join(QLatin1Char('|'))));
    const QString question = asked.join(QLatin1Char('|'));
    QVERIFY2(question.contains(QStringLiteral("copie.RTF existe déjà")), qPrintable(question));
    QVERIFY2(asked.contains(QStringLiteral("&Oui")) && asked.contains(QStringLiteral("&Non")), qPrintable(question));
}

void TestDialogs::toolkitMenusInFrench()
{
    // The context menu of every text field of the program.
    QLineEdit edit(QStringLiteral("Bonjour"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(items.contains(QStringLiteral("Tout sélectionner")), qPrintable(items.join(QLatin1Char('|'))));
}

void TestDialogs::dialogsCentredOnScreen_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("message") << 0;
    QTest::newRow("question") << 1;
    QTest::newRow("input") << 2;
}

void TestDialogs::dialogsCentredOnScreen()
{
    QFETCH(int, kind);
    QtDialogs dialogs;
    const QString text = QStringLiteral("Le fichier n'a pas pu être enregistré : le disque est plein.\r\n"
                                        "Enregistrez le message ailleurs avant de fermer la fenêtre.");
    QRect shown;
    onNextDialog([&](QWidget *dialog) {
        shown = dialog->frameGeometry();
        dialog->close();
    });
    QString value = QStringLiteral("x");
    switch (kind) {
    case 0: dialogs.message(TMsgDlgType::mtWarning, QStringLiteral("Avertissement"), text); break;
    case 1: dialogs.question(QStringLiteral("Confirmer"), text); break;
    default: dialogs.inputQuery(QStringLiteral("SAISIE"), text, value); break;
    }
    QVERIFY(shown.isValid());
    // A tolerance of one pixel each way allows for rounding when an odd size is halved around the
    // centre.
    const QPoint offset = shown.center() - availableArea().center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2 off").arg(offset.x()).arg(offset.y())));
}

void TestDialogs::inputShowsWholeCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("short") << QStringLiteral("SAISIE");
    QTest::newRow("file and prompt")
        << QStringLiteral("02 input.rtf:[?] INSERER UN TEXTE APRES LA FORMULE DE POLITESSE DU MESSAGE");
    QTest::newRow("wider than the screen") << QString(QStringLiteral("TRES LONGUE LEGENDE ")).repeated(20);
}

void TestDialogs::inputShowsWholeCaption()
{
    QFETCH(QString, caption);
    QtDialogs dialogs;
    int width = 0;
    onNextDialog([&](QWidget *dialog) {
        width = dialog->width();
        dialog->close();
    });
    QString value;
    dialogs.inputQuery(caption, QStringLiteral("Texte ..."), value);
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    // The room the title bar needs: the caption's width in bold title type plus 24 pixels for each
    // of four items beside it. For example, a caption 300 pixels wide needs 396.
    const int needed = QFontMetrics(title).horizontalAdvance(caption) + 4 * 24;
    // When the caption is wider than the screen, the lower bound drops to the screen width minus
    // 20. On an 800-pixel area that is 780, while the next check caps the width at the full 800.
    QVERIFY2(width >= qMin(needed, availableArea().width() - 20), qPrintable(QString::number(width)));
    QVERIFY(width <= availableArea().width());
    // Even the short caption must still give a dialog at least 360 pixels wide.
    QVERIFY(width >= 360);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogs.moc"
