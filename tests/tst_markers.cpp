// Fill-in markers: what opening a template prompts for and writes, the
// commands that type markers, and the file name that "save as" suggests.
#include "lib/Markers.h"
#include "lib/kx32_ini.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"

#include <QtTest>

namespace {

// Used as the whole caption of an input-box prompt when no file name is given. When a file name is
// given, its name without the folder is put in front, so "/tmp/RTF/Relance.rtf" gives
// "Relance.rtf" + kTexte.
const QString kTexte = QStringLiteral(":[?] INSERER UN TEXTE APRES ...");
// The caption shared by prefix and default expressions; it takes the file name in front the same
// way kTexte does.
const QString kExpression = QStringLiteral(":Insérer un texte après ...");
// The head of every label-pattern failure message. What follows it is the label found
// (errorAfterPrompt) or nothing, then a blank line, then the error text.
const QString kRegexHead777 = QStringLiteral("777 : erreur expression régulière\r\n");

// Caption, prompt line and default value of the one expected prompt.
QStringList prompt(const QString &caption, const QString &line, const QString &value = QString())
{
    // The order matches asList, so one QCOMPARE checks the caption, the prompt line and the
    // default value of a recorded query together.
    return {caption, line, value};
}

QStringList asList(const ScriptedDialogs::Input &input)
{
    // Puts a recorded query in the same three-field order as prompt().
    return {input.caption, input.prompt, input.defaultValue};
}

// A seam whose input query fails, to reach the error paths that follow a prompt.
class FailingDialogs : public ScriptedDialogs {
public:
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        // The query is recorded before the throw, so dialogs.inputs still grows to one as
        // errorAfterPrompt expects; without this call that check would fail.
        ScriptedDialogs::inputQuery(caption, prompt, value);
        // The message checked in errorAfterPrompt ends with this text, which shows that the
        // exception's message reaches the report.
        throw EError(QStringLiteral("boom"));
    }
};

} // namespace

// Selects which of the three typing commands the switch in typing() calls for a row.
enum class Typing { Mark, InputBox, DefaultBox };
// The declarations let these enums serve as QTest::addColumn column types and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FillInCommand)
Q_DECLARE_METATYPE(Typing)

class TestMarkers : public QObject {
    Q_OBJECT

private slots:
    // Each test slot has a _data slot; QtTest runs the test once per row that slot adds.
    void fillIn_data();
    void fillIn();
    void errorAfterPrompt_data();
    void errorAfterPrompt();
    void chooseFillIn_data();
    void chooseFillIn();
    void typing_data();
    void typing();
    void suggestFileName_data();
    void suggestFileName();
};

// Each row: the editor's text ("\n" a paragraph, "\v" a soft line break), the
// file list's name, the scripted answer, the prompt expected (none when
// empty), the text afterwards, the message box expected, and the selection
// expected (-1: not checked).
void TestMarkers::fillIn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    // False scripts a cancelled input box; the answer is then ignored, as "default box cancelled"
    // shows with its unused "x".
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expectedPrompt");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");

    // An empty list means no prompt may be recorded; an empty message means no message box may be
    // shown.
    const QStringList none;
    const QString noMessage;

    // Insertion mark: selected, no prompt, whatever else the text holds.
    QTest::newRow("bar wins over input box and expression")
        << "Nom : [?] [x]\n| fin" << "" << true << "X" << none
        << "Nom : [?] [x]\r\n| fin" << noMessage << 14 << 1;
    // In the row above, the bar is found at 14: the 13 characters of "Nom : [?] [x]" plus one
    // position for the paragraph break, which Text() writes as CR LF.
    QTest::newRow("bar as first character")
        << "|Bonjour [?]" << "" << true << "X" << none << "|Bonjour [?]" << noMessage << 0 << 1;
    // Only the first bar is selected, one character long; the later bars stay as they are.
    QTest::newRow("first bar only") << "a|b|c" << "" << true << "X" << none << "a|b|c" << noMessage << 1 << 1;

    // Input box.
    QTest::newRow("input box as first character")
        << "[?] suite" << "" << true << "Jean" << prompt(kTexte, " ...") << "Jean suite" << noMessage << -1 << -1;
    // The label shown comes from the later paragraph's box, yet the answer replaces the first box
    // in the text.
    QTest::newRow("label from a later paragraph, first box replaced")
        << "[?] suite\nNom : [?]" << "" << true << "A" << prompt(kTexte, "Nom :  ...")
        << "A suite\r\nNom : [?]" << noMessage << -1 << -1;
    QTest::newRow("label runs to the last box of its paragraph")
        << "Nom : [?] Prénom : [?]" << "" << true << "Jean" << prompt(kTexte, "Nom : [?] Prénom :  ...")
        << "Nom : Jean Prénom : [?]" << noMessage << -1 << -1;
    // The label starts at the first character its pattern counts as a word character, so "É" is
    // skipped and the line reads "té :  ...".
    QTest::newRow("accented letter is no word character")
        << "Été : [?]" << "" << true << "chaud" << prompt(kTexte, "té :  ...") << "Été : chaud" << noMessage << -1 << -1;
    QTest::newRow("label stops at a soft line break")
        << "Cher\vNom [?]" << "" << true << "A" << prompt(kTexte, "Nom  ...") << "Cher\vNom A" << noMessage << -1 << -1;
    // An empty answer that is accepted removes "[?]". A cancel, in the next row, leaves the box in
    // place.
    QTest::newRow("empty answer removes the box")
        << "Nom : [?]." << "" << true << "" << prompt(kTexte, "Nom :  ...") << "Nom : ." << noMessage << -1 << -1;
    QTest::newRow("cancelled input box")
        << "Nom : [?]." << "" << false << "" << prompt(kTexte, "Nom :  ...") << "Nom : [?]." << noMessage << -1 << -1;
    // "[" is not a word character, so the label begins at "nom]".
    QTest::newRow("input box wins over expression")
        << "[nom] [?]" << "" << true << "X" << prompt(kTexte, "nom]  ...") << "[nom] X" << noMessage << -1 << -1;
    QTest::newRow("caption names the file without folder")
        << "Nom : [?]" << "/tmp/RTF/Relance.rtf" << true << "A"
        << prompt("Relance.rtf" + kTexte, "Nom :  ...") << "Nom : A" << noMessage << -1 << -1;

    // Prefix expression.
    QTest::newRow("prefix expression answered")
        << "[depuis ?]" << "" << true << "2 ans" << prompt(kExpression, "depuis ?") << "depuis 2 ans" << noMessage << -1 << -1;
    // An empty answer removes the whole bracketed expression, its words included, leaving "Client
    // .".
    QTest::newRow("prefix expression, empty answer")
        << "Client [depuis ?]." << "" << true << "" << prompt(kExpression, "depuis ?") << "Client ." << noMessage << -1 << -1;
    QTest::newRow("prefix expression cancelled")
        << "[depuis ?]" << "" << false << "" << prompt(kExpression, "depuis ?") << "[depuis ?]" << noMessage << -1 << -1;
    // Every "?" is dropped and the answer is put after what remains: "? ans" becomes " ans" and
    // then " ans3".
    QTest::newRow("question mark first")
        << "[? ans]" << "" << true << "3" << prompt(kExpression, "? ans") << " ans3" << noMessage << -1 << -1;
    QTest::newRow("every question mark removed")
        << "[?a?b?]" << "" << true << "X" << prompt(kExpression, "?a?b?") << "abX" << noMessage << -1 << -1;
    // The expression runs from the first "[" to the last "]" of the paragraph, so the inner
    // brackets stay in the result as plain text.
    QTest::newRow("one paragraph, two brackets: one prefix expression")
        << "[nom] et [depuis ?]" << "" << true << "2 ans" << prompt(kExpression, "nom] et [depuis ?")
        << "nom] et [depuis 2 ans" << noMessage << -1 << -1;
    QTest::newRow("prefix expression after a paragraph")
        << "Bonjour,\nClient [depuis ?]." << "/m/a.rtf" << true << "2 ans" << prompt("a.rtf" + kExpression, "depuis ?")
        << "Bonjour,\r\nClient depuis 2 ans." << noMessage << -1 << -1;
    // The non-breaking space is kept both in the prompt and in the text that replaces the
    // expression.
    QTest::newRow("non-breaking space inside the expression")
        << "Client [depuis\u00A0?] ici" << "" << true << "2 ans" << prompt(kExpression, "depuis\u00A0?")
        << "Client depuis\u00A02 ans ici" << noMessage << -1 << -1;

    // Default expression.
    QTest::newRow("default accepted")
        << "[depuis toujours]" << "" << true << "depuis toujours" << prompt(kExpression, "", "depuis toujours")
        << "depuis toujours" << noMessage << -1 << -1;
    // Here the bracket has no "?", so it is a default expression. The whole bracket, brackets
    // included, is replaced by the answer, even an empty one.
    QTest::newRow("default cleared")
        << "[depuis toujours]" << "" << true << "" << prompt(kExpression, "", "depuis toujours") << "" << noMessage << -1 << -1;
    QTest::newRow("default cancelled")
        << "[depuis toujours]" << "" << false << "" << prompt(kExpression, "", "depuis toujours")
        << "[depuis toujours]" << noMessage << -1 << -1;
    // The prompt line carries the text before the bracket as the label, and the default value
    // carries the bracket's contents.
    QTest::newRow("default with its label")
        << "Client fidèle [depuis toujours]." << "" << true << "2020"
        << prompt(kExpression, "Client fidèle ", "depuis toujours") << "Client fidèle 2020." << noMessage << -1 << -1;
    // Only the first expression in the text is handled; the prefix expression in the next
    // paragraph is left untouched.
    QTest::newRow("first expression decides")
        << "[nom]\n[depuis ?]" << "" << true << "Dupont" << prompt(kExpression, "", "nom")
        << "Dupont\r\n[depuis ?]" << noMessage << -1 << -1;
    QTest::newRow("expression ends at the last bracket of its line")
        << "[a] x ]\n[b]" << "" << true << "Z" << prompt(kExpression, "", "a] x ") << "Z\r\n[b]" << noMessage << -1 << -1;
    // The label comes out empty although "Total " comes before the bracket, yet the bracketed text
    // is still found and replaced as written.
    QTest::newRow("plus sign: label pattern misses, literal replaced")
        << "Total [1+1]" << "" << true << "2" << prompt(kExpression, "", "1+1") << "Total 2" << noMessage << -1 << -1;
    // Each emoji takes two UTF-16 units, so counts in code points and in units differ by two
    // before "[nom]". The row checks that the answer still lands on the bracket.
    QTest::newRow("characters outside the basic plane before it")
        << "é😀\n😀 [nom]" << "" << true << "A" << prompt(kExpression, "", "nom")
        << "é😀\r\n😀 A" << noMessage << -1 << -1;
    // When the label pattern does not compile, no prompt is shown and the text is unchanged; the
    // error text follows a blank line.
    QTest::newRow("two expressions in one paragraph: invalid label pattern")
        << "[a] et [b]" << "" << true << "X" << none << "[a] et [b]"
        << kRegexHead777 + "\r\n\r\nmissing terminating ] for character class at offset 18" << -1 << -1;
    QTest::newRow("unclosed parenthesis: invalid label pattern")
        << "Tarif [prix (HT]" << "" << true << "X" << none << "Tarif [prix (HT]"
        << kRegexHead777 + "\r\n\r\nmissing closing parenthesis at offset 18" << -1 << -1;
    // The nested quantifier makes the pattern backtrack over the long run of "a"s. The match limit
    // stops it, and it is reported like a compile error instead of hanging the test.
    QTest::newRow("runaway label pattern is stopped and reported")
        << "x [(a+)+$]\nz [aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab]" << "" << true << "X" << none
        << "x [(a+)+$]\r\nz [aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab]"
        << kRegexHead777 + "\r\n\r\nmatch limit exceeded" << -1 << -1;

    // Nothing to fill in.
    QTest::newRow("empty brackets are no expression") << "a [] b" << "" << true << "X" << none << "a [] b" << noMessage << -1 << -1;
    QTest::newRow("no expression across a paragraph") << "[a\nb]" << "" << true << "X" << none << "[a\r\nb]" << noMessage << -1 << -1;
    QTest::newRow("no expression across a soft break") << "[a\vb]" << "" << true << "X" << none << "[a\vb]" << noMessage << -1 << -1;
    QTest::newRow("no marker") << "Bonjour" << "" << true << "X" << none << "Bonjour" << noMessage << -1 << -1;
    QTest::newRow("empty message") << "" << "" << true << "X" << none << "" << noMessage << -1 << -1;
}

void TestMarkers::fillIn()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(bool, answered);
    QFETCH(QString, answer);
    QFETCH(QStringList, expectedPrompt);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(int, selStart);
    QFETCH(int, selLength);

    ScriptedDialogs dialogs;
    // One scripted answer; a second prompt would have nothing queued for it.
    dialogs.inputAnswers = {{answered, answer}};
    TRichEdit editor;
    editor.SetText(text);

    // The file name only affects the caption, through its last path component.
    RunFillIn(editor, file);

    QCOMPARE(dialogs.inputs.size(), expectedPrompt.isEmpty() ? 0 : 1);
    if (!expectedPrompt.isEmpty())
        QCOMPARE(asList(dialogs.inputs.first()), expectedPrompt);
    QCOMPARE(editor.Text(), after);
    QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        // A failure message is checked for its type and its application caption, not only its
        // text.
        QCOMPARE(dialogs.messages.first().type, TMsgDlgType::mtCustom);
        QCOMPARE(dialogs.messages.first().caption, ApplicationTitle());
    }
    // Rows give -1 when the selection is not part of what they check.
    if (selStart >= 0) {
        QCOMPARE(editor.SelStart(), selStart);
        QCOMPARE(editor.SelLength(), selLength);
    }
}

// A failure between the prompt and the replacement is reported with the
// expression's text (prefix) or the label found (default); nothing is replaced.
void TestMarkers::errorAfterPrompt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The prefix path reports under its own head, with the expression's text; the default path
    // uses the 777 head with the label it found, "Client ".
    QTest::newRow("prefix expression")
        << "Client [depuis ?]" << "960 : erreur expression régulière\r\ndepuis ?\r\n\r\nboom";
    QTest::newRow("default expression") << "Client [nom]" << kRegexHead777 + "Client \r\n\r\nboom";
}

void TestMarkers::errorAfterPrompt()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    // No answers are scripted because the query throws before one could be used.
    FailingDialogs dialogs;
    TRichEdit editor;
    editor.SetText(text);

    // The command is called directly with no file name, so the caption is kExpression alone.
    InsertionExpression(editor, QString());

    QCOMPARE(dialogs.inputs.size(), 1);
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(editor.Text(), text);
}

void TestMarkers::chooseFillIn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FillInCommand>("command");

    // A bar anywhere in the text wins, even when a "[?]" comes before it.
    QTest::newRow("bar and input box") << "[?] a|b [x]" << FillInCommand::PointeInsertion;
    // An input box in a later paragraph wins over an expression before it.
    QTest::newRow("input box and expression") << "[x]\r\n[?]" << FillInCommand::InsertionTexte;
    QTest::newRow("expression") << "[x]" << FillInCommand::InsertionExpression;
    // Neither "[ ?]" nor the unclosed "[?" is the exact three-character box, so they count as
    // expressions.
    QTest::newRow("almost an input box") << "[ ?] [?" << FillInCommand::InsertionExpression;
    // With neither a bar nor a box, the expression command is chosen, even for empty text.
    QTest::newRow("nothing") << "" << FillInCommand::InsertionExpression;
}

void TestMarkers::chooseFillIn()
{
    QFETCH(QString, text);
    QFETCH(FillInCommand, command);

    QCOMPARE(ChooseFillIn(text), command);
}

// Each row: the text and selection before, the command, the scripted answer,
// the prompt expected (none when empty) and the text afterwards.
void TestMarkers::typing_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<Typing>("command");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expectedPrompt");
    QTest::addColumn<QString>("after");

    // Only the default box prompts, always with this caption and line and with no default value.
    const QStringList defaultPrompt = prompt("INSERTION BOITE AVEC VALEUR PAR DEFAUT", "Entrez la valeur par défaut");

    // The mark goes in with a blank on each side: "a" + " | " + "bc".
    QTest::newRow("mark at the caret") << 1 << 0 << Typing::Mark << true << "" << QStringList() << "a | bc";
    // A selection is replaced: "b" at 1 gives way to " | ".
    QTest::newRow("mark over the selection") << 1 << 1 << Typing::Mark << true << "" << QStringList() << "a | c";
    QTest::newRow("input box") << 3 << 0 << Typing::InputBox << true << "" << QStringList() << "abc [?] ";
    // Selecting all three letters and answering "toujours" leaves only " [toujours] ".
    QTest::newRow("default box") << 0 << 3 << Typing::DefaultBox << true << "toujours" << defaultPrompt << " [toujours] ";
    // An empty answer still types the brackets, "a [] bc"; only a cancel types nothing.
    QTest::newRow("default box, empty answer") << 1 << 0 << Typing::DefaultBox << true << "" << defaultPrompt << "a [] bc";
    QTest::newRow("default box cancelled") << 1 << 0 << Typing::DefaultBox << false << "x" << defaultPrompt << "abc";
}

void TestMarkers::typing()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(Typing, command);
    QFETCH(bool, answered);
    QFETCH(QString, answer);
    QFETCH(QStringList, expectedPrompt);
    QFETCH(QString, after);

    ScriptedDialogs dialogs;
    // Only the default-box rows use this answer; the other commands never query.
    dialogs.inputAnswers = {{answered, answer}};
    TRichEdit editor;
    editor.SetText(QStringLiteral("abc"));
    editor.SetSelStart(selStart);
    editor.SetSelLength(selLength);

    switch (command) {
    case Typing::Mark: TypeInsertionMark(editor); break;
    case Typing::InputBox: TypeInputBox(editor); break;
    case Typing::DefaultBox: TypeDefaultBox(editor); break;
    }

    QCOMPARE(dialogs.inputs.size(), expectedPrompt.isEmpty() ? 0 : 1);
    if (!expectedPrompt.isEmpty())
        QCOMPARE(asList(dialogs.inputs.first()), expectedPrompt);
    QCOMPARE(editor.Text(), after);
}

void TestMarkers::suggestFileName_data()
{
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("name");

    // Removal comes before trimming: "Re: RDV 12/05 ?" loses ":", "/" and "?" to give "Re RDV 1205
    // ", and the trim then drops the trailing blank.
    QTest::newRow("colon, slash, question mark, trailing blank") << "Re: RDV 12/05 ?" << "Re RDV 1205";
    QTest::newRow("every removable character") << ":/+*?.;,!&#=" << "";
    // Removal leaves only the blanks, and trimming then empties them. Trimming first would have
    // left blanks behind.
    QTest::newRow("removable characters and blanks") << " : ? . " << "";
    QTest::newRow("backslash, bar and quotes stay") << "a\\b|c\"d'e" << "a\\b|c\"d'e";
    QTest::newRow("other punctuation stays") << "(a) [b] <c> -_ %$@" << "(a) [b] <c> -_ %$@";
    QTest::newRow("period removed, so no extension") << "  Objet.rtf  " << "Objetrtf";
    // Tab, U+0001 and DEL count as blanks to trim at the ends.
    QTest::newRow("control characters trimmed at the ends") << "\tBonjour\x01\x7f" << "Bonjour";
    QTest::newRow("inner blanks kept") << "Bonjour  à\ttous" << "Bonjour  à\ttous";
    QTest::newRow("accents and symbols kept") << "Été – 10€ 😀" << "Été – 10€ 😀";
    QTest::newRow("empty") << "" << "";
}

void TestMarkers::suggestFileName()
{
    QFETCH(QString, firstLine);
    QFETCH(QString, name);

    QCOMPARE(SuggestFileName(firstLine), name);
}

// Supplies main() and runs each slot once for every one of its data rows.
QTEST_MAIN(TestMarkers)
#include "tst_markers.moc"
