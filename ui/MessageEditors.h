#pragma once
// How the window sets up its two rich-text editors: the message editor and
// the hidden scratch editor. Tools that show what the program produces build
// their editor through the same routine.
class TRichEdit;

// The message editor: Tahoma 8 pt, holding the single line "RTF".
void SetUpMessageEditor(TRichEdit *editor);
// The scratch editor: Tahoma 12 pt, never shown.
void SetUpScratchEditor(TRichEdit *editor);
