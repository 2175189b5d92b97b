// The example templates a first install puts in the message folder: each one
// opens through the window as a user would open it, and asks what the README
// says it asks.
#include "FormFixture.h"

#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"

#include <QDir>
#include <QTextBlock>
#include <QTextList>

namespace {

const QString kExamples = QStringLiteral(CAUSELIN_EXAMPLES);

// Copies every example into the message folder, as the install does.
void installExamples(const TempAppDir &app)
{
    // The folder is made first because QFile::copy does not create missing parent folders.
    QVERIFY(QDir().mkpath(app.messageDir()));
    // Only plain files ending in .rtf are copied; QDir sorts them by name by default, so each test
    // starts from the same set.
    const QStringList names = QDir(kExamples).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    // An empty list means the examples path given at build time holds no templates, so the tests
    // stop here instead of running against an empty folder.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QVERIFY(QFile::copy(kExamples + QLatin1Char('/') + name, app.messageDir() + QLatin1Char('/') + name));
}

// Splits on CRLF, which is how the editor's Text() separates lines in these tests, and returns the
// first line holding the given text. It returns an empty string when none does, so callers test
// isEmpty().
QString line(const QString &text, const QString &containing)
{
    for (const QString &l : text.split(QStringLiteral("\r\n")))
        if (l.contains(containing))
            return l;
    return QString();
}

} // namespace

class TestExamples : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSetListed();
    void openingPrompts_data();
    void openingPrompts();
    void formattedExample();
};

// Checks that the window lists exactly the six installed templates, in name order, and that the
// numbered column has one row per listed file.
void TestExamples::theSetListed()
{
    FormFixture f;
    installExamples(f.app);
    TForm1 *w = f.start();
    QStringList listed;
    for (int i = 0; i < w->JvFileListBox1->Count(); ++i)
        listed << w->JvFileListBox1->ItemText(i);
    // The comparison is on the whole list, so any extra .rtf in the examples folder, or a
    // different order, fails the test.
    QCOMPARE(listed, (QStringList{QStringLiteral("Accusé de réception.rtf"), QStringLiteral("Confirmation de commande.rtf"),
                                  QStringLiteral("Demande de pièces.rtf"), QStringLiteral("Remerciement fidélité.rtf"),
                                  QStringLiteral("Retard de livraison.rtf"), QStringLiteral("Signature.rtf")}));
    // The numbered list beside the file list must have as many rows as there are files.
    QCOMPARE(w->JvListBox1->count(), listed.size());
}

// Opening each example: the prompt it shows (none where the caption is
// empty), the answer typed, and the line that results; for the insertion
// mark, the text left selected.
void TestExamples::openingPrompts_data()
{
    // Rows without a prompt leave caption, prompt, defaultValue and answer empty; the caption
    // alone decides whether a dialog is expected.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("resultLine");
    QTest::addColumn<QString>("selected");

    // The opened text keeps a '|' in the line, and that '|' is the selection left for the user to
    // type over.
    QTest::newRow("insertion mark") << QStringLiteral("Accusé de réception.rtf") << QString() << QString() << QString()
                                    << QString()
                                    << QStringLiteral("Nous avons bien reçu votre message du | et nous vous en remercions.")
                                    << QStringLiteral("|");
    // The prompt's caption joins the file name and the prompt's own title after a colon. The typed
    // answer lands just before the comma in the resulting line.
    QTest::newRow("input box") << QStringLiteral("Demande de pièces.rtf")
                               << QStringLiteral("Demande de pièces.rtf:[?] INSERER UN TEXTE APRES ...")
                               << QStringLiteral("Pour compléter votre dossier numéro  ...") << QString()
                               << QStringLiteral("A-2024-117")
                               << QStringLiteral("Pour compléter votre dossier numéro A-2024-117, il nous manque encore\u00a0:")
                               << QString();
    // The answer "dix jours" is placed right after the word shown in the prompt, giving "depuis
    // dix jours".
    QTest::newRow("prefix expression") << QStringLiteral("Retard de livraison.rtf")
                                       << QStringLiteral("Retard de livraison.rtf:Insérer un texte après ...")
                                       << QStringLiteral("depuis ?") << QString() << QStringLiteral("dix jours")
                                       << QStringLiteral("Vous attendez votre commande depuis dix jours\u00a0: nous en "
                                                         "sommes sincèrement désolés.")
                                       << QString();
    // The only row with a default value: the dialog offers "depuis toujours", and the typed
    // "depuis 2015" replaces it in the text.
    QTest::newRow("default expression") << QStringLiteral("Remerciement fidélité.rtf")
                                        << QStringLiteral("Remerciement fidélité.rtf:Insérer un texte après ...")
                                        << QStringLiteral("Vous nous faites confiance ")
                                        << QStringLiteral("depuis toujours") << QStringLiteral("depuis 2015")
                                        << QStringLiteral("Vous nous faites confiance depuis 2015 et nous vous en "
                                                          "remercions.")
                                        << QString();
    // This template has formatting but no marker, so it opens without any dialog and nothing is
    // selected.
    QTest::newRow("formatted, no marker") << QStringLiteral("Confirmation de commande.rtf") << QString() << QString()
                                          << QString() << QString() << QStringLiteral("Merci de votre confiance\u00a0!")
                                          << QString();
    QTest::newRow("snippet, no marker") << QStringLiteral("Signature.rtf") << QString() << QString() << QString()
                                        << QString()
                                        << QStringLiteral("Tél. 01 23 45 67 89, du lundi au vendredi de 9\u00a0h à 18\u00a0h")
                                        << QString();
}

void TestExamples::openingPrompts()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    QFETCH(QString, defaultValue);
    QFETCH(QString, answer);
    QFETCH(QString, resultLine);
    QFETCH(QString, selected);

    FormFixture f;
    installExamples(f.app);
    // The answer is queued before start() so it is waiting when the file opens. Rows without a
    // caption queue nothing, and the count check below then shows no dialog was opened.
    if (!caption.isEmpty())
        f.dialogs.inputAnswers.append({true, answer});
    TForm1 *w = f.start();
    // The file is opened the way a user would open it, through the window's list.
    clickFile(w, file);

    QCOMPARE(w->windowTitle(), file);
    // Exactly one prompt is expected when there is a caption, and none otherwise.
    QCOMPARE(f.dialogs.inputs.size(), caption.isEmpty() ? 0 : 1);
    if (!caption.isEmpty()) {
        QCOMPARE(f.dialogs.inputs[0].caption, caption);
        QCOMPARE(f.dialogs.inputs[0].prompt, prompt);
        QCOMPARE(f.dialogs.inputs[0].defaultValue, defaultValue);
    }
    // No message box may appear while a template opens.
    QVERIFY(f.dialogs.messages.isEmpty());
    const QString text = w->RTF->Text();
    // The expected line must equal a whole line of the text, not just be part of one. The full
    // text is printed if the check fails.
    QVERIFY2(text.split(QStringLiteral("\r\n")).contains(resultLine), qPrintable(text));
    // The selection is "|" for the insertion-mark template and empty for all the others.
    QCOMPARE(w->RTF->SelText(), selected);
    // Bracketed markup must not survive into the shown text: neither "[?]" nor a marker starting
    // "[depuis".
    QVERIFY(!text.contains(QStringLiteral("[?]")));
    QVERIFY(!text.contains(QStringLiteral("[depuis")));
}

// The formatted example shows what the editor keeps: a coloured bold title,
// a bulleted list, a red bold word and a centred closing.
void TestExamples::formattedExample()
{
    // The template is read straight from the examples folder into a bare editor, with no window
    // and no install.
    TRichEdit editor;
    editor.LoadFromFile(kExamples + QStringLiteral("/Confirmation de commande.rtf"));
    const QTextDocument *doc = editor.document();

    // Block number 2 is the document's third paragraph, where the title is expected.
    const QTextBlock title = doc->findBlockByNumber(2);
    QCOMPARE(title.text(), QStringLiteral("Votre commande est confirmée."));
    // The title's format is read from its first fragment, so the whole title is assumed to start
    // in that format.
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    QCOMPARE(titleFormat.fontWeight(), int(QFont::Bold));
    QCOMPARE(titleFormat.foreground().color(), QColor(91, 44, 131));

    // Only blocks in disc-style lists are counted; numbered lists and plain paragraphs do not
    // count toward the 3.
    int bulleted = 0;
    bool redBold = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc)
            ++bulleted;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            // redBold is reassigned at each fragment that starts with "Attention", so if there are
            // several, the last one decides.
            if (it.fragment().text().startsWith(QStringLiteral("Attention")))
                redBold = cf.fontWeight() == QFont::Bold && cf.foreground().color() == QColor(192, 0, 0);
        }
    }
    QCOMPARE(bulleted, 3);
    QVERIFY(redBold);

    const QString text = editor.Text();
    QVERIFY(!line(text, QStringLiteral("Merci de votre confiance")).isEmpty());
    // Walks back from the last block and stops below blockCount - 2. With 20 blocks, it checks
    // blocks 19 and 18. The mask drops the vertical alignment flags, so only horizontal centring
    // is compared.
    for (QTextBlock b = doc->lastBlock(); b.isValid() && b.blockNumber() >= doc->blockCount() - 2; b = b.previous())
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
