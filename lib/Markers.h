#pragma once
// Fill-in markers of the message templates, and the commands that type them.
//
// Four kinds of marker live in a template's plain text:
//   "|"                  insertion mark: the first one is selected;
//   "[?]"                input box: the first one is replaced by the answer;
//   "[depuis ?]"         prefix expression: replaced by its text without "?"
//                        followed by the answer (nothing when the answer is empty);
//   "[depuis toujours]"  default expression: its text is the default answer,
//                        and the answer replaces it.
// A bracketed expression is the first match of "\[(.+)\]" in the plain text:
// it never spans a line break and ends at the last "]" of its line.
//
// Prompts go through the dialog seam (input query); regular-expression errors
// on a bracketed expression are shown in the plain message box and leave the
// text unchanged. `fileName` is the file list's current file name (a path, or
// empty); its name part, without folder, starts the prompt captions.
#include <QString>

class TRichEdit;

// The fill-in command that opening a message runs, chosen on its plain text:
// a "|" anywhere selects the mark, else a "[?]" prompts for it, else the first
// bracketed expression (if any) is prompted for.
enum class FillInCommand { PointeInsertion, InsertionTexte, InsertionExpression };
FillInCommand ChooseFillIn(const QString &text);
// Runs the chosen command on the editor and returns which one ran.
FillInCommand RunFillIn(TRichEdit &editor, const QString &fileName);

// Focuses the editor and selects its first "|", wherever it is.
void PointeInsertion(TRichEdit &editor);
// Prompts for the first "[?]" and replaces it with the answer (an empty answer
// removes it). The prompt line is the text from the first word character up to
// the last "[?]" of the first paragraph where a word character precedes one.
// A matching failure propagates to the caller's guard.
void InsertionTexte(TRichEdit &editor, const QString &fileName);
// Prompts for the first bracketed expression: FillPrefixExpression, then
// FillDefaultExpression when the first declines.
void InsertionExpression(TRichEdit &editor, const QString &fileName);
// Handles the first bracketed expression when its text holds a "?"; returns
// false only when the expression exists and holds no "?".
bool FillPrefixExpression(TRichEdit &editor, const QString &fileName);
// Handles the first bracketed expression as a default expression.
void FillDefaultExpression(TRichEdit &editor, const QString &fileName);

// Commands of the editor's pop-up menu; each replaces the selection.
void TypeInsertionMark(TRichEdit &editor);   // " | "
void TypeInputBox(TRichEdit &editor);        // " [?] "
void TypeDefaultBox(TRichEdit &editor);      // asks for the default, types " [default] "

// The file name that "save as" suggests for a message whose first display line
// is given: every ":/+*?.;,!&#=" removed, then spaces and control characters
// trimmed at both ends.
QString SuggestFileName(const QString &firstLine);
