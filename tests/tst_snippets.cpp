// The numbered snippet list and the rich-text transfer between editors.
#include "FormFixture.h"

#include "lib/kx32_RTF.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QScopeGuard>
#include <QStyle>
#include <QTextList>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWheelEvent>
#include <QScrollBar>

#include <climits>
#include <sys/stat.h>

namespace {

// A message with a colour table and a symbol font for bullets.
QByteArray richRtf(const QByteArray &body)
{
    // The colour table opens with an empty entry, so \cf1 in a body selects red; \fs20 sets
    // 10-point text. For a body "Alpha" the result ends with "\f0\fs20 Alpha\par}". The body is
    // placed after the headers, so its own groups can use both fonts and the colour.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}{\\f1\\fnil\\fcharset2 Symbol;}}{\\colortbl ;\\red255\\green0\\blue0;}"
           "\\f0\\fs20 " + body + "\\par}";
}

// Six messages; number n stands for the n-th of them.
const char *const kFiles[][2] = {
    {"a.rtf", "Alpha"}, {"b.rtf", "Bravo\\par deux"}, {"c.rtf", "Charlie"},
    {"d.rtf", "Delta"}, {"e.rtf", "Echo"},            {"f.rtf", "Foxtrot"},
};

// Gives the point to click on row N of the number list, in the coordinates RowRect uses; the
// callers pass it with the list's viewport as the target.
QPoint rowCentre(TForm1 *w, int row)
{
    return w->JvListBox1->RowRect(row).center();
}

// Collects the indices of every selected file in the file list, in ascending order, and returns an
// empty list when none is selected.
QList<int> markedFiles(TForm1 *w)
{
    QList<int> marked;
    for (int i = 0; i < w->JvFileListBox1->Count(); ++i)
        if (w->JvFileListBox1->Selected(i))
            marked << i;
    return marked;
}

// A bulleted, centred paragraph as the editor writes it.
const QByteArray kCentredBullet = "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
                                  "\\fi-360\\li360\\qc ";

// Splits a step script on '|' and drops empty parts, so "open:a.rtf||insert" gives two steps; a
// step argument therefore cannot contain '|'.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

// QtTest runs these private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TestSnippets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyAndAppend();
    void appendLimitsAndErrors();
    void numbers_data();
    void numbers();
    void appendKeepsBothFormatsInsertTakesTheCaretS();
    void appendKeepsWhatBothFilesKeepUnseen();
    void keysMenuAndHelp();
    void numbersStandBesideTheirFiles_data();
    void numbersStandBesideTheirFiles();
    void preview_data();
    void preview();
    void hoverShowsThatNumbersFile();
    void pipeNamedAsATemplateNeverWaits();
};

// The message goes in front of the snippet, each paragraph keeping its own
// format; a copy takes the whole document.
void TestSnippets::copyAndAppend()
{
    TRichEdit message, scratch, copy;
    // \pard ends the bulleted, centred paragraph, so "Suite" is plain; \'e9 is the cp1252 escape
    // that the expected text shows as "é".
    message.LoadFromStream(richRtf(kCentredBullet + "Puce centr\\'e9e\\par\\pard Suite"));
    scratch.LoadFromStream(richRtf("{\\b\\cf1 Extrait} rouge"));
    // The caret sits at 0 after loading, so the appended message must land before "Extrait rouge"
    // and not after it.
    QCOMPARE(scratch.SelStart(), 0);
    AppendRTF(message, scratch);
    // Text() joins paragraphs with \r\n: two paragraphs from the message, then the original one of
    // the scratch editor.
    QCOMPARE(scratch.Text(), QStringLiteral("Puce centrée\r\nSuite\r\nExtrait rouge"));
    const QTextBlock first = scratch.document()->firstBlock();
    // The alignment is masked to its horizontal bits, so any vertical flag stored in the block
    // format cannot fail the comparison.
    QCOMPARE(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(first.textList());
    // Only the first block carries the bullet, which shows that the \pard in the source ended the
    // list.
    QVERIFY(!first.next().textList());
    const QTextBlock last = scratch.document()->lastBlock();
    // The bold red group stays the first fragment of the last block, so the snippet's own
    // character format survived the insertion in front of it.
    QCOMPARE(last.begin().fragment().text(), QStringLiteral("Extrait"));
    QCOMPARE(last.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(last.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    // Redrawing must be enabled again once the append returns.
    QVERIFY(scratch.updatesEnabled());

    // The copy target starts with other text so that equal streams show CopyRTF replaces the whole
    // document rather than adding to it.
    copy.SetText(QStringLiteral("ancien contenu"));
    CopyRTF(scratch, copy);
    QCOMPARE(copy.Text(), scratch.Text());
    QCOMPARE(copy.SaveToStream(), scratch.SaveToStream());

    // Over a selection, the streamed document takes its place.
    TRichEdit target;
    // Start 6 and length 6 select exactly "MILIEU".
    target.SetText(QStringLiteral("debut MILIEU fin"));
    target.SetSelStart(6);
    target.SetSelLength(6);
    TRichEdit word;
    word.SetText(QStringLiteral("mot"));
    AppendRTF(word, target);
    // The streamed document brings its own closing paragraph mark, so the text after the
    // selection, " fin", starts a new paragraph.
    QCOMPARE(target.Text(), QStringLiteral("debut mot\r\n fin"));
}

// A length limit never cuts anything; unreadable data changes nothing and
// says so; redrawing comes back on every path.
void TestSnippets::appendLimitsAndErrors()
{
    QString longText;
    // Each line is 35 to 38 characters, so 3000 of them come to more than 100,000 characters, far
    // beyond the limit of 5 set below.
    for (int i = 0; i < 3000; ++i)
        longText += QStringLiteral("Paragraphe %1 avec un peu de texte\r\n").arg(i);
    TRichEdit source, target;
    source.SetText(longText + QStringLiteral("fin"));
    target.SetText(QStringLiteral("existant"));
    // "existant" already has 8 characters, more than the limit of 5.
    target.SetMaxLength(5); // already below what it holds
    target.SetSelStart(0);
    AppendRTF(source, target);
    // The whole source lands in front of the old text; no character is dropped for the limit.
    QCOMPARE(target.Text(), longText + QStringLiteral("fin\r\nexistant"));
    // The limit must be raised to cover at least the document's character count.
    QVERIFY(target.MaxLength() >= target.document()->characterCount());

    TRichEdit unlimited;
    AppendRTF(source, unlimited);
    // An editor without a limit (0) must still have none after a large append.
    QCOMPARE(unlimited.MaxLength(), 0);

    TRichEdit intact;
    intact.SetText(QStringLiteral("intact"));
    // The caret is moved away from 0 so that the check below also covers an unchanged text after
    // the failed call.
    intact.SetSelStart(3);
    try {
        // Bytes that are not RTF must raise EError with the message checked below.
        AppendRTFData("pas du RTF", intact);
        QFAIL("no error raised");
    } catch (const EError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Error appending RTF data."));
    }
    QCOMPARE(intact.Text(), QStringLiteral("intact"));
    QVERIFY(intact.updatesEnabled());
}

// Each row runs steps on a window over six messages (numbers 0 to 5 stand
// for a.rtf to f.rtf), then checks the marks of the file list, the
// remembered number, the list's tooltip, the editor, one file on disk and
// the boxes shown.
//   open:NAME   click NAME in the file list     click:N / dclick:N  on row N
//   down        key Down in the number list     extra:T   add a row "T"
//   new         BTN_NEW                         type:T    editor text := T
//   end         caret at the end of the editor  lock:NAME / delete:NAME
//   refresh     "Rafraichir" (re-reads the file list)
//   insert / append   run InsertNumero / AjouteNumero
void TestSnippets::numbers_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("boxes");

    const QString start = QStringLiteral("Double clic pour ajouter le texte");
    // No number row is selected, so insert and append change nothing, and the tooltip keeps its
    // starting help text.
    QTest::newRow("no selected row") << lines("open:a.rtf|insert|append") << QList<int>{0} << 0 << start
                                     << "Alpha" << "a.rtf" << "Alpha" << QStringList{};
    // File 0 is marked at start; clicking number 3 leaves only file 3 marked. The editor keeps its
    // text "RTF" because a click previews and never opens.
    QTest::newRow("first click unmarks item 0") << lines("click:3") << QList<int>{3} << 3 << "Delta"
                                                << "RTF" << "d.rtf" << "Delta" << QStringList{};
    // Each click unmarks the file of the previous click, so 2 is unmarked when 5 is clicked, while
    // the editor keeps the open c.rtf.
    QTest::newRow("click 2 then 5, 2 being open") << lines("open:c.rtf|click:2|click:5") << QList<int>{5} << 5
                                                  << "Foxtrot" << "Charlie" << "c.rtf" << "Charlie" << QStringList{};
    // Down moves from row 1 to row 2, and the tag, mark and tooltip follow as if row 2 had been
    // clicked.
    QTest::newRow("keyboard move previews") << lines("click:1|down") << QList<int>{2} << 2 << "Charlie"
                                            << "RTF" << "b.rtf" << "Bravo\r\ndeux" << QStringList{};
    // After new, the editor is empty; clicking the same number again must still mark file 1 and
    // keep the tag at 1.
    QTest::newRow("same number again after new") << lines("open:a.rtf|click:1|new|click:1") << QList<int>{1} << 1
                                                 << "Bravo\r\ndeux" << "" << "a.rtf" << "Alpha" << QStringList{};
    // The row unmarked on the click is the previous one (5), and it no longer exists after the
    // refresh, so the file 0 marked by the refresh stays marked next to file 1.
    QTest::newRow("list shrunk since the last click") << lines("click:5|delete:e.rtf|delete:f.rtf|refresh|click:1")
                                                      << QList<int>{0, 1} << 1 << "Bravo\r\ndeux" << "RTF" << "a.rtf"
                                                      << "Alpha" << QStringList{};
    // Row 6 ("9") has no file: file 2 is unmarked, nothing is marked, the tag drops to 0, and
    // insert and append do nothing.
    QTest::newRow("number past the last file") << lines("open:a.rtf|click:2|extra:9|click:6|insert|append")
                                               << QList<int>{} << 0 << "Charlie" << "Alpha" << "a.rtf" << "Alpha"
                                               << QStringList{};
    QTest::newRow("not a number") << lines("click:2|extra:x|click:6") << QList<int>{} << 0 << "Charlie"
                                  << "RTF" << "c.rtf" << "Charlie" << QStringList{};
    // Opening d.rtf selects file 3 and clears the number list's selection, so insert and append
    // find no row even though the tag is still 2.
    QTest::newRow("refill clears the selection") << lines("open:a.rtf|click:2|open:d.rtf|insert|append")
                                                 << QList<int>{3} << 2 << "Charlie" << "Delta" << "d.rtf"
                                                 << "Delta" << QStringList{};
    // The caret is at the end, so the double click inserts Bravo's two paragraphs right after
    // "Alpha" without saving the file.
    QTest::newRow("double click: click then insert") << lines("open:a.rtf|end|dclick:1") << QList<int>{1} << 1
                                                     << "Bravo\r\ndeux" << "AlphaBravo\r\ndeux" << "a.rtf"
                                                     << "Alpha" << QStringList{};
    // The second insertion lands after the first, since the caret moves past the inserted text:
    // "AlphaEchoEcho".
    QTest::newRow("insert at the caret") << lines("open:a.rtf|end|click:4|insert|insert") << QList<int>{4} << 4
                                         << "Echo" << "AlphaEchoEcho" << "a.rtf" << "Alpha" << QStringList{};
    // An append writes the open message back to a.rtf, so the disk holds both texts.
    QTest::newRow("append saves the open message") << lines("open:a.rtf|click:1|append") << QList<int>{1} << 1
                                                   << "Bravo\r\ndeux" << "Alpha\r\nBravo\r\ndeux" << "a.rtf"
                                                   << "Alpha\r\nBravo\r\ndeux" << QStringList{};
    // After new, the message has no file yet; the cancelled save dialog leaves a.rtf as it was,
    // while the editor still gets the snippet.
    QTest::newRow("append after new saves nothing") << lines("open:a.rtf|new|type:Nouveau|click:1|append")
                                                    << QList<int>{1} << 1 << "Bravo\r\ndeux"
                                                    << "Nouveau\r\nBravo\r\ndeux" << "a.rtf" << "Alpha"
                                                    << QStringList{};
    // The editor takes the snippet, but a read-only a.rtf is not written, and this message box
    // explains why.
    QTest::newRow("append to a locked message") << lines("open:a.rtf|lock:a.rtf|click:1|append") << QList<int>{1}
                                                << 1 << "Bravo\r\ndeux" << "Alpha\r\nBravo\r\ndeux" << "a.rtf"
                                                << "Alpha"
                                                << QStringList{QStringLiteral(
                                                       "Ce fichier est verrouillé en lecture seule\r\nPour protéger "
                                                       "son contenu\r\n\r\nVous devez le déverouiller (clic droit) "
                                                       "pour pouvoir enregister ses modifications")};
    // The number still points at b.rtf after it is deleted; reading it fails with an error box and
    // leaves the editor untouched.
    QTest::newRow("vanished snippet: insert") << lines("open:a.rtf|click:1|delete:b.rtf|insert") << QList<int>{1}
                                              << 1 << "Bravo\r\ndeux" << "Alpha" << "a.rtf" << "Alpha"
                                              << QStringList{QStringLiteral("error")};
    QTest::newRow("vanished snippet: append") << lines("open:a.rtf|click:1|delete:b.rtf|append") << QList<int>{1}
                                              << 1 << "Bravo\r\ndeux" << "Alpha" << "a.rtf" << "Alpha"
                                              << QStringList{QStringLiteral("error")};
    // c.rtf is gone, so clicking 2 marks file 2 and sets the tag, but the tooltip keeps Bravo's
    // preview from the previous click.
    QTest::newRow("vanished file: click previews nothing") << lines("click:1|delete:c.rtf|click:2") << QList<int>{2}
                                                           << 2 << "Bravo\r\ndeux" << "RTF" << "a.rtf" << "Alpha"
                                                           << QStringList{};
}

void TestSnippets::numbers()
{
    QFETCH(QStringList, steps);
    FormFixture f;
    // Numbers 0 to 5 match a.rtf to f.rtf because of the order of kFiles.
    for (const auto &file : kFiles)
        f.message(QString::fromLatin1(file[0]), richRtf(file[1]));
    TForm1 *w = f.start();
    QCOMPARE(markedFiles(w), QList<int>{0}); // the first file is selected at start
    const QString dir = f.app.messageDir() + QLatin1Char('/');

    for (const QString &step : steps) {
        // section(':', 1) takes everything after the first colon, so an argument may itself hold
        // colons; a step without a colon gets an empty argument.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("open")) {
            clickFile(w, arg);
        } else if (verb == QLatin1String("click")) {
            // The click is sent to the viewport, because rowCentre gives viewport coordinates.
            QTest::mouseClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, rowCentre(w, arg.toInt()));
        } else if (verb == QLatin1String("dclick")) {
            QTest::mouseDClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, rowCentre(w, arg.toInt()));
        } else if (verb == QLatin1String("down")) {
            w->JvListBox1->setFocus();
            QTest::keyClick(w->JvListBox1, Qt::Key_Down);
        } else if (verb == QLatin1String("extra")) {
            w->JvListBox1->addItem(arg);
        } else if (verb == QLatin1String("new")) {
            w->BTN_NEW->trigger();
        } else if (verb == QLatin1String("type")) {
            w->RTF->SetText(arg);
        } else if (verb == QLatin1String("end")) {
            // INT_MAX stands for "past the last character"; the rows expect the caret to end up at
            // the end of the text.
            w->RTF->SetSelStart(INT_MAX);
        } else if (verb == QLatin1String("lock")) {
            // Locking makes the file read-only through the application's own SetReadOnly, which
            // must report success.
            QVERIFY(SetReadOnly(dir + arg, true));
        } else if (verb == QLatin1String("delete")) {
            QVERIFY(QFile::remove(dir + arg));
        } else if (verb == QLatin1String("refresh")) {
            w->Rafraichir1->trigger();
        } else if (verb == QLatin1String("insert")) {
            w->InsertNumero->trigger();
        } else if (verb == QLatin1String("append")) {
            w->AjouteNumero->trigger();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // The marks, tag, tooltip and editor text are compared with the row's columns of the same
    // names.
    QTEST(markedFiles(w), "marked");
    QTEST(w->JvListBox1->Tag, "tag");
    QTEST(w->JvListBox1->toolTip(), "hint");
    QTEST(w->RTF->Text(), "text");
    QFETCH(QString, file);
    // Only the named file is read back, as plain text, to show whether a step saved it.
    QTEST(diskText(dir + file), "content");
    QFETCH(QStringList, boxes);
    QStringList shown;
    for (const ScriptedDialogs::Message &m : f.dialogs.messages)
        shown << (m.type == TMsgDlgType::mtError ? QStringLiteral("error") : m.text);
    QCOMPARE(shown, boxes);
    // A message of no file is given a name before it is saved: after "new",
    // the append offers the save dialog (cancelled here) and writes nothing.
    QCOMPARE(f.dialogs.saves.size(), steps.contains(QStringLiteral("new")) && steps.contains(QStringLiteral("append")) ? 1 : 0);
    // Nothing is ever written beside the six messages.
    QVERIFY(QDir(dir).entryList(QDir::Files).size() <= 6);
}

// The saved file, read back by the export tool, holds the message's bullet
// and centring and the snippet's bold red run; an insertion takes the
// format at the caret instead.
void TestSnippets::appendKeepsBothFormatsInsertTakesTheCaretS()
{
    FormFixture f;
    // a.rtf ends with an italic paragraph "Fin" after the centred bullet; b.rtf is one bold red
    // word.
    f.message(QStringLiteral("a.rtf"), richRtf(kCentredBullet + "Puce\\par\\pard {\\i Fin}"));
    f.message(QStringLiteral("b.rtf"), richRtf("{\\b\\cf1 Rouge}"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    // Number 1 is b.rtf, so the append adds "Rouge" as a third paragraph of a.rtf.
    QTest::mouseClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, rowCentre(w, 1));
    w->AjouteNumero->trigger();
    const QString path = f.app.messageDir() + QStringLiteral("/a.rtf");
    QCOMPARE(diskText(path), QStringLiteral("Puce\r\nFin\r\nRouge"));

    QProcess tool;
    // The export tool renders the saved file as HTML; the test allows 60 seconds and expects exit
    // code 0.
    tool.start(QStringLiteral(CAUSELIN_EXPORT_TOOL), {QStringLiteral("--document"), path});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // The centred list item must still hold "Puce", the red bold run "Rouge", and the italic "Fin"
    // ends with its line break inside the italics.
    QVERIFY2(QRegularExpression(QStringLiteral("<LI STYLE=\"text-align: center;\">[^\\n]*Puce")).match(html).hasMatch(),
             qPrintable(html));
    QVERIFY2(QRegularExpression(QStringLiteral("color: #FF0000;[^>]*><B>Rouge\\s*</B>")).match(html).hasMatch(),
             qPrintable(html));
    QVERIFY2(QRegularExpression(QStringLiteral("<I>Fin\\s*<BR></I>")).match(html).hasMatch(), qPrintable(html));

    // Inserted in the italic word, the snippet is italic, neither bold nor red.
    w->RTF->SetSelStart(w->RTF->FindText(QStringLiteral("Fin")) + 1);
    w->InsertNumero->trigger();
    // The insertion splits the word, "F" + "Rouge" + "in", and the earlier appended paragraph
    // stays at the end.
    QCOMPARE(w->RTF->Text(), QStringLiteral("Puce\r\nFRougein\r\nRouge"));
    // +2 puts the caret after "FR"; a cursor reports the format of the character before it, here
    // the inserted "R".
    w->RTF->SetSelStart(w->RTF->FindText(QStringLiteral("FRouge")) + 2);
    const QTextCharFormat inserted = w->RTF->textCursor().charFormat();
    QVERIFY(inserted.fontItalic());
    QVERIFY(inserted.fontWeight() < QFont::Bold);
    // The inserted text takes the colour at the caret, black, not the red of the snippet file.
    QCOMPARE(inserted.foreground().color(), QColor(0, 0, 0));
    QCOMPARE(diskText(path), QStringLiteral("Puce\r\nFin\r\nRouge")); // an insertion saves nothing
}

// The saved message holds what both files kept unseen: their hidden runs,
// their links' addresses, the message's header and the snippet's footnote.
void TestSnippets::appendKeepsWhatBothFilesKeepUnseen()
{
    FormFixture f;
    // a.rtf holds a header, a hidden run and a web link; b.rtf a hidden run, a footnote with its
    // mark and a mail link.
    f.message(QStringLiteral("a.rtf"), "{\\rtf1{\\header\\pard Cabinet\\par}\\pard Bonjour{\\v note A}, voir "
                                       "{\\field{\\*\\fldinst HYPERLINK \"https://a.fr\"}{\\fldrslt le site}}.\\par}");
    f.message(QStringLiteral("b.rtf"), "{\\rtf1\\pard Sign\\'e9{\\v note B}{\\super\\chftn}{\\footnote\\pard Source.} "
                                       "{\\field{\\*\\fldinst HYPERLINK \"mailto:b@b.fr\"}{\\fldrslt \\'e9crire}}\\par}");
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    QTest::mouseClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, rowCentre(w, 1));
    w->AjouteNumero->trigger();
    const QString path = f.app.messageDir() + QStringLiteral("/a.rtf");
    // The visible text leaves out the header, hidden runs and footnote, and shows only the links'
    // displayed words.
    QCOMPARE(diskText(path), QStringLiteral("Bonjour, voir le site.\r\nSign\u00e9 \u00e9crire"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    // Each hidden part must appear verbatim in the saved RTF bytes, not just an equivalent
    // rendering.
    for (const char *part : {"{\\header\\pard Cabinet\\par}", "{\\v note A}", "{\\v note B}",
                             "HYPERLINK \"https://a.fr\"", "HYPERLINK \"mailto:b@b.fr\"", "\\chftn",
                             "{\\footnote\\pard Source.}"})
        QVERIFY2(rtf.contains(part), part);
}

// Ctrl+Shift+I types an insertion mark in the editor and inserts the
// snippet elsewhere; the list's menu, its icons and the help text.
void TestSnippets::keysMenuAndHelp()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), richRtf("Alpha"));
    f.message(QStringLiteral("b.rtf"), richRtf("Bravo"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    w->RTF->SetSelStart(INT_MAX);
    // With the editor focused, the shortcut types the insertion mark " | " after "Alpha" instead
    // of inserting a snippet.
    QTest::keyClick(w->RTF, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Alpha | "));

    QTest::mouseClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, rowCentre(w, 1));
    w->JvListBox1->setFocus();
    // QTRY_VERIFY waits for the focus change to take effect before the key is sent.
    QTRY_VERIFY(w->JvListBox1->hasFocus());
    // With the number list focused, the same keys insert row 1's text at the caret, which is still
    // after the mark.
    QTest::keyClick(w->JvListBox1, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Alpha | Bravo"));
    w->ListBox1->setFocus(); // a control whose menu does not claim the keys
    QTRY_VERIFY(w->ListBox1->hasFocus());
    // From another control the shortcut still reaches InsertNumero, so Bravo is inserted a second
    // time.
    QTest::keyClick(w->ListBox1, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Alpha | BravoBravo"));

    // A right click leaves the selected row alone.
    QTest::mouseClick(w->JvListBox1->viewport(), Qt::RightButton, {}, rowCentre(w, 0));
    // Row 1, clicked before, stays the current row after the right click on row 0.
    QCOMPARE(w->JvListBox1->ItemIndex(), 1);

    QCOMPARE(w->Popup_Numeros->actions(), (QList<QAction *>{w->InsertNumero, w->AjouteNumero}));
    QCOMPARE(w->Popup_Numeros->defaultAction(), w->InsertNumero);
    QVERIFY(!w->InsertNumero->icon().isNull());
    QVERIFY(!w->AjouteNumero->icon().isNull());
    // Different cache keys show that the two actions carry distinct icons.
    QVERIFY(w->InsertNumero->icon().cacheKey() != w->AjouteNumero->icon().cacheKey());
    QCOMPARE(w->AjouteNumero->text(), QStringLiteral("Ajouter le contenu du fichier à la fin du message en cours"));
    QCOMPARE(w->InsertNumero->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));

    // Boxes from loading are cleared so that only the help box is counted.
    f.dialogs.clear();
    w->Pourinsreruntexte1->trigger();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtInformation);
    QCOMPARE(f.dialogs.messages[0].text,
             QStringLiteral("1- Passer la souris sur le numéro devant la liste pour connaitre son contenu\r\n"
                            "2- Double clic sur le Numéro Insère le texte au niveau du curseur\r\n"
                            "3- Si le curseur n'est par pointé, insère à la fin du message\r\n"
                            "4- Clic droit donne accès au menu d'insertion"));
}

void TestSnippets::numbersStandBesideTheirFiles_data()
{
    // The same layout check runs under the platform style and under a window style applied by the
    // application.
    QTest::addColumn<bool>("windowStyle");
    QTest::newRow("platform style") << false;
    QTest::newRow("the window's style") << true;
}

// Number k stands beside file k, down to the last row shown, at every
// scroll position, whichever list is scrolled; a name wider than the list
// gives the file list a horizontal scroll bar and changes nothing.
void TestSnippets::numbersStandBesideTheirFiles()
{
    QFETCH(bool, windowStyle);
    // The style, style sheet and palette are global to the application; the guard restores them
    // even when a check returns early.
    const QString styleName = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(styleName);
        QApplication::setPalette(palette);
    });
    if (windowStyle)
        QVERIFY(TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri")));
    FormFixture f;
    for (int i = 0; i < 40; ++i)
        f.message(QStringLiteral("message %1.rtf").arg(i, 2, 10, QLatin1Char('0')), richRtf("x"));
    f.message(QStringLiteral("zz un nom de fichier bien plus large que la liste des fichiers.rtf"), richRtf("x"));
    TForm1 *w = f.start();
    QCOMPARE(w->JvListBox1->count(), 41);
    TJvFileListBox *files = w->JvFileListBox1;
    TJvListBox *numbers = w->JvListBox1;

    // Compares every row visible in the file list with the number row of the same index, in window
    // coordinates, since the two lists sit at different places.
    const auto checkRows = [&](const QString &where) {
        QCoreApplication::processEvents();
        int compared = 0;
        for (int k = 0; k < 41; ++k) {
            const QRect file = files->RowRect(k);
            // Rows scrolled wholly above or below the file list's viewport are skipped.
            if (file.bottom() < 0 || file.top() > files->viewport()->height())
                continue;
            const QRect number = numbers->RowRect(k);
            const int fileY = files->viewport()->mapTo(w, file.center()).y();
            const int numberY = numbers->viewport()->mapTo(w, number.center()).y();
            // A two-pixel gap is allowed between the centres; the row heights must be equal.
            QVERIFY2(qAbs(fileY - numberY) <= 2,
                     qPrintable(QStringLiteral("%1, row %2: %3 beside %4").arg(where).arg(k).arg(numberY).arg(fileY)));
            QCOMPARE(number.height(), file.height());
            ++compared;
        }
        // At least ten rows must have been compared, so an empty or collapsed view cannot pass.
        QVERIFY2(compared >= 10, qPrintable(where));
    };
    checkRows(QStringLiteral("at start"));
    // Each list is scrolled in turn, and the other must follow it.
    for (QAbstractItemView *scrolled : {static_cast<QAbstractItemView *>(files), static_cast<QAbstractItemView *>(numbers)}) {
        QScrollBar *bar = scrolled->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Half-way, the end, one step from the top and the top, so both directions of movement are
        // checked.
        for (const int value : {bar->maximum() / 2, bar->maximum(), 1, 0}) {
            bar->setValue(value);
            checkRows(QStringLiteral("%1 at %2").arg(scrolled->objectName()).arg(value));
        }
    }
    // The wheel over the numbers, and the keyboard in the file list.
    QWheelEvent wheel(QPointF(5, 5), numbers->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(numbers->viewport(), &wheel);
    checkRows(QStringLiteral("after the wheel"));
    files->setFocus();
    // End in the file list scrolls to the last file, and the number list must follow.
    QTest::keyClick(files, Qt::Key_End);
    checkRows(QStringLiteral("after End"));
}

void TestSnippets::preview_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // The header groups (font and colour tables, style sheet, info title) must not appear in any
    // preview.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue0;}"
                            "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Titre}}";
    QTest::newRow("paragraphs, accents, Unicode")
        << head + "Ch\\'e8re cliente,\\par\\par Merci \\u8364?20\\~\\endash{} vu\\line fin\\par}"
        << QStringLiteral("Chère cliente,\n\nMerci €20\u00A0– vu\nfin");
    // List marks, hidden text, field instructions, pictures, footnotes and bookmarks are dropped,
    // and only the link's shown word "lien" is kept; \v0 simply ends hidden text, so "B" and "C"
    // both show.
    QTest::newRow("hidden text, fields, pictures, list marks and notes left out")
        << head + "{\\pntext 1.\\tab}A{\\v cach\\'e9}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt lien}}"
                  "{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\footnote note}{\\*\\bkmkstart b}B\\v0 C\\par}"
        << QStringLiteral("AlienBC");
    // Each \cell adds a tab and \row a line break, giving "a\tb\t\nfin".
    QTest::newRow("cells parted by tabs")
        << head + "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row fin\\par}" << QStringLiteral("a\tb\t\nfin");
    QString many;
    QByteArray manyRtf = head;
    // Thirty lines are written, but only the first twenty are expected; the last newline is
    // chopped and replaced by "…".
    for (int i = 0; i < 30; ++i) {
        manyRtf += "ligne " + QByteArray::number(i) + "\\par ";
        if (i < 20)
            many += QStringLiteral("ligne %1\n").arg(i);
    }
    many.chop(1);
    QTest::newRow("twenty lines at most") << manyRtf + "}" << many + QStringLiteral("…");
    // 5000 characters are cut to the first 1000, followed by "…".
    QTest::newRow("a thousand characters at most")
        << head + QByteArray(5000, 'x') + "}" << QString(1000, QLatin1Char('x')) + QStringLiteral("…");
    // The text after a picture of megabytes is found.
    QTest::newRow("text after a large picture")
        << head + "{\\pict\\pngblip " + QByteArray(6 * 1024 * 1024, 'a') + "}Apr\\'e8s\\par}" << QStringLiteral("Après");
    // A file that is not RTF but text is shown as it is, \r\n included.
    QTest::newRow("plain text file") << QByteArray("Bonjour\r\nMadame") << QStringLiteral("Bonjour\r\nMadame");
    // Binary bytes that are neither RTF nor text give an empty preview.
    QTest::newRow("not a message") << QByteArray("\x89PNG\0\0\0", 7) << QString();
}

// The beginning of a file's text, as a number's tooltip shows it.
void TestSnippets::preview()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("m.rtf")));
    // The data is written to a fresh temporary directory, and the write must store every byte.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
    f.close();
    // PreviewFile is static and reads straight from the path, with no editor involved.
    QCOMPARE(TRichEdit::PreviewFile(f.fileName()), text);
}

// Resting the pointer on a number shows the beginning of that number's
// file, whatever was clicked before, however large the file.
void TestSnippets::hoverShowsThatNumbersFile()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), richRtf("Alpha"));
    QByteArray large = "Grand";
    // About 200,000 paragraphs make b.rtf several megabytes, so its preview must not depend on
    // reading the whole file.
    for (int i = 0; i < 200000; ++i)
        large += "\\par ligne " + QByteArray::number(i);
    f.message(QStringLiteral("b.rtf"), richRtf(large));
    TForm1 *w = f.start();
    TJvListBox *numbers = w->JvListBox1;
    // Row 0 is clicked first, so the hover on row 1 must show the hovered number's file, not the
    // clicked one.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, rowCentre(w, 0));
    const auto hover = [&](const QPoint &at) {
        QHelpEvent help(QEvent::ToolTip, at, numbers->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(numbers->viewport(), &help);
        // The tooltip's HTML is turned into plain text, and an empty string stands for no tooltip
        // shown.
        return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
    };
    const QString onB = hover(rowCentre(w, 1));
    // The preview's twenty lines are "Grand" then "ligne 0" to "ligne 18", so it ends with "ligne
    // 18…".
    QVERIFY2(onB.startsWith(QStringLiteral("Grand\nligne 0\nligne 1\n")), qPrintable(onB.left(200)));
    QVERIFY2(onB.endsWith(QStringLiteral("ligne 18…")), qPrintable(onB.right(100)));
    QVERIFY2(hover(rowCentre(w, 0)).startsWith(QStringLiteral("Alpha")), qPrintable(QToolTip::text()));
    // The tooltip is hidden so it cannot linger into later tests.
    QToolTip::hideText();
}

// A named pipe given a template's name (left by another program) neither
// keeps a hover waiting nor the opening: nothing to show, a clear error.
void TestSnippets::pipeNamedAsATemplateNeverWaits()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tube.rtf"));
    // mkfifo makes a named pipe with a message's name; opening it for reading would wait for a
    // writer that never comes.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The preview of the pipe must be empty and must return without waiting.
    QCOMPARE(TRichEdit::PreviewFile(path), QString());
    TRichEdit editor;
    editor.SetText(QStringLiteral("avant"));
    // Loading the pipe must throw EFileError and leave the editor's earlier text in place.
    QVERIFY_THROWS_EXCEPTION(EFileError, editor.LoadFromFile(path));
    QCOMPARE(editor.Text(), QStringLiteral("avant"));
}

int main(int argc, char **argv)
{
    // The application object is created before the test object, so the widgets built by each test
    // have an application to run in.
    TApplication app(argc, argv);
    TestSnippets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_snippets.moc"
