/*
 * Selects or fills in the template markers of the editor's text, and types new ones from the
 * pop-up menu. RunFillIn reads the editor's plain text once and runs one command, chosen by
 * ChooseFillIn. Bracketed expressions are found with Pcre on the plain text, and their offsets are
 * turned into editor positions before anything is replaced. InsertionExpression tries the prefix
 * form first and falls back to the default form only when that declines. Regular-expression errors
 * are caught and shown with a number telling which step failed.
 */
#include "lib/Markers.h"

#include "lib/Pcre.h"
#include "lib/kx32_ini.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"

#include <QFileInfo>

namespace {

const QString kInsertionMark = QStringLiteral("|");
const QString kInputBox = QStringLiteral("[?]");
// The greedy ".+" stops at the last "]" of the line: on "[a] et [b]" the inner text is "a] et [b".
const QString kExpressionPattern = QStringLiteral("\\[(.+)\\]");
// Group 1 runs from the first word character to the last "[?]" of its line: "Nom : [?]" gives "Nom
// : ".
const QString kInputBoxLabelPattern = QStringLiteral("\\b(.+)\\[\\?\\]");
const QString kRemovedFromFileNames = QStringLiteral("[:/\\+*?.;,!&#=]");

QString captionName(const QString &fileName)
{
    return QFileInfo(fileName).fileName();
}

// The plain message box for a regular-expression error on an expression.
void reportRegexError(int number, const QString &detail, const std::exception &error)
{
    ShowMessage(QStringLiteral("%1 : erreur expression régulière\r\n").arg(number) + detail
                + QStringLiteral("\r\n\r\n") + ExceptionMessage(error));
}

void replaceRange(TRichEdit &editor, int position, int length, const QString &with)
{
    // The whole range is selected first, so that SetSelText replaces exactly those positions.
    editor.SetSelStart(position);
    editor.SetSelLength(length);
    editor.SetSelText(with);
}

// The first bracketed expression of the plain text: its inner text and the
// editor position of its "[". The position is taken from the match rather
// than searched again, because the editor's search does not see some
// characters (a non-breaking space) as they are in the plain text.
struct Expression {
    bool found = false;
    QString inner;
    int position = -1;
    int length = 0; // in editor positions, brackets included
};

Expression firstExpression(const TRichEdit &editor, const QString &text)
{
    const PcreMatch match = Pcre(kExpressionPattern).match(text);
    if (!match.matched())
        return {};
    // Both ends are converted separately, because positions and plain-text offsets need not differ
    // by a constant. For example, a match at offset 4 of size 6 converts offsets 4 and 10.
    const int start = editor.TextOffsetToPosition(match.start(0));
    // Pcre gives starts in UTF-16 units, the same unit as the group's size, so their sum is the
    // offset just past the "]".
    const int end = editor.TextOffsetToPosition(match.start(0) + int(match.group(0).size()));
    return {true, match.group(1), start, end - start};
}

QString withoutQuestionMarks(QString text)
{
    return text.remove(QLatin1Char('?'));
}

} // namespace

FillInCommand ChooseFillIn(const QString &text)
{
    // The tests run in order, so "A | [?]" selects the mark and never prompts.
    if (text.contains(kInsertionMark))
        return FillInCommand::PointeInsertion;
    if (text.contains(kInputBox))
        return FillInCommand::InsertionTexte;
    return FillInCommand::InsertionExpression;
}

FillInCommand RunFillIn(TRichEdit &editor, const QString &fileName)
{
    const FillInCommand command = ChooseFillIn(editor.Text());
    switch (command) {
    case FillInCommand::PointeInsertion:
        PointeInsertion(editor);
        break;
    case FillInCommand::InsertionTexte:
        InsertionTexte(editor, fileName);
        break;
    case FillInCommand::InsertionExpression:
        InsertionExpression(editor, fileName);
        break;
    }
    return command;
}

void PointeInsertion(TRichEdit &editor)
{
    editor.setFocus();
    const int position = editor.FindText(kInsertionMark);
    // Without a "|", the editor keeps focus and its selection is left as it was.
    if (position < 0)
        return;
    editor.SetSelStart(position);
    editor.SetSelLength(1);
}

void InsertionTexte(TRichEdit &editor, const QString &fileName)
{
    const QString caption = captionName(fileName) + QStringLiteral(":[?] INSERER UN TEXTE APRES ...");
    editor.setFocus();
    const int position = editor.FindText(kInputBox);
    if (position < 0)
        return;

    const PcreMatch label = Pcre(kInputBoxLabelPattern).match(editor.Text());
    QString answer;
    // When the label pattern finds nothing, group 1 is empty and the prompt reads only " ...".
    // Cancelling leaves the text unchanged.
    if (!Dialogs().inputQuery(caption, label.group(1) + QStringLiteral(" ..."), answer))
        return;
    // The replaced range is the three characters of "[?]" at the position FindText gave.
    replaceRange(editor, position, int(kInputBox.size()), answer);
}

void InsertionExpression(TRichEdit &editor, const QString &fileName)
{
    if (!FillPrefixExpression(editor, fileName))
        FillDefaultExpression(editor, fileName);
}

bool FillPrefixExpression(TRichEdit &editor, const QString &fileName)
{
    Expression expression;
    try {
        expression = firstExpression(editor, editor.Text());
        // No expression at all counts as handled, so the default handler is not run for nothing.
        if (!expression.found)
            return true;
        if (!expression.inner.contains(QLatin1Char('?')))
            return false;
    } catch (const std::exception &error) {
        // The inner text is empty when the search itself threw.
        reportRegexError(965, expression.inner, error);
        return true;
    }

    try {
        const QString caption = captionName(fileName) + QStringLiteral(":Insérer un texte après ...");
        QString answer;
        if (!Dialogs().inputQuery(caption, expression.inner, answer))
            return true;
        editor.setFocus();
        // "[depuis ?]" with the answer "hier" becomes "depuis hier", while an empty answer removes
        // the brackets and their text.
        const QString with = answer.isEmpty() ? QString() : withoutQuestionMarks(expression.inner) + answer;
        replaceRange(editor, expression.position, expression.length, with);
    } catch (const std::exception &error) {
        reportRegexError(960, expression.inner, error);
    }
    return true;
}

void FillDefaultExpression(TRichEdit &editor, const QString &fileName)
{
    const QString text = editor.Text();
    Expression expression;
    try {
        expression = firstExpression(editor, text);
        if (!expression.found)
            return;
    } catch (const std::exception &error) {
        reportRegexError(785, expression.inner, error);
        return;
    }

    QString label;
    try {
        // The expression's text enters the label pattern unescaped: a "[" or
        // "(" in it can make the pattern invalid, which is reported below and
        // replaces nothing.
        const Pcre labelPattern(QStringLiteral("\\b(.+)\\[") + expression.inner + QStringLiteral("\\]"));
        // When the pattern finds no label, group 1 is empty and the prompt line is blank.
        label = labelPattern.match(text).group(1);

        const QString caption = captionName(fileName) + QStringLiteral(":Insérer un texte après ...");
        // The answer starts as the expression's text, so accepting it unchanged leaves
        // "[toujours]" as "toujours".
        QString answer = expression.inner;
        if (!Dialogs().inputQuery(caption, label, answer))
            return;
        editor.setFocus();
        replaceRange(editor, expression.position, expression.length, answer);
    } catch (const std::exception &error) {
        // The label is still empty when building or matching the pattern threw.
        reportRegexError(777, label, error);
    }
}

void TypeInsertionMark(TRichEdit &editor)
{
    editor.SetSelText(QStringLiteral(" | "));
}

void TypeInputBox(TRichEdit &editor)
{
    editor.SetSelText(QStringLiteral(" [?] "));
}

void TypeDefaultBox(TRichEdit &editor)
{
    QString answer;
    if (!Dialogs().inputQuery(QStringLiteral("INSERTION BOITE AVEC VALEUR PAR DEFAUT"),
                              QStringLiteral("Entrez la valeur par défaut"), answer))
        return;
    // The answer goes between the brackets as typed. An answer holding "?" is later taken as a
    // prefix expression.
    editor.SetSelText(QStringLiteral(" [") + answer + QStringLiteral("] "));
}

QString SuggestFileName(const QString &firstLine)
{
    // For example, "Re: devis n°3." loses ":" and "." and becomes "Re devis n°3".
    const QString cleaned = Pcre(kRemovedFromFileNames).replaceAll(firstLine, QString());
    // Tabs and line ends are Other_Control, so they are trimmed along with spaces.
    const auto trimmed = [](QChar c) { return c == QLatin1Char(' ') || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = cleaned.size();
    while (begin < end && trimmed(cleaned.at(begin)))
        ++begin;
    while (end > begin && trimmed(cleaned.at(end - 1)))
        --end;
    return cleaned.mid(begin, end - begin);
}
