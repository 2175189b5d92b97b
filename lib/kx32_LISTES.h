#pragma once
// List routines: the recent list and the phrase lists.
#include <QString>

class QListWidget;
class TJvComboBox;

// ASCII letters "a" to "z" turned into capitals; every other character kept.
QString AsciiUpperCase(const QString &text);

// Deletes the first entry equal to text when only the letters "a" to "z" are
// compared without regard to case (accented letters must match exactly).
// True when an entry was deleted.
bool DeleteListItem(const QString &text, QListWidget *list);

// A text made one line: each line break (CR LF, CR, LF, or a Unicode line
// or paragraph separator) becomes one space.
QString OneLinePhrase(const QString &text);

// Adds a text to the combo's list unless an entry equal to it, with only the
// case of "a" to "z" ignored, is already there. A non-empty text is first put
// into the edit line; an empty one is taken from the edit line. A text of
// several lines is made one line first (OneLinePhrase), in the edit line too. With upper,
// the added text has "a" to "z" in capitals (the edit line keeps its text).
// With announce, an added text is shown in an information box
// "\"<text>\" ajouté à la liste". True when the text was added. A failure
// shows "ERR:AddToJvCombo =>" + its message in the plain message box, leaves
// the list as it was and gives false.
bool AddToJvCombo(TJvComboBox *combo, QString text, bool upper, bool announce);
