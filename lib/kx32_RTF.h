#pragma once
// Rich-text transfer between two editors, through RTF written in memory.
#include <QByteArray>

class TRichEdit;

// The target's whole document becomes a copy of the source's, formatting
// included.
void CopyRTF(const TRichEdit &source, TRichEdit &target);

// The source's whole document, formatting included, replaces the target's
// selection (or goes in at its caret). Nothing of the target's content or of
// the source's is cut off. Raises EError "Error appending RTF data." when the
// target cannot read what is streamed in; the target is then unchanged.
// Redrawing of the target is suspended meanwhile and resumed on every path.
void AppendRTF(const TRichEdit &source, TRichEdit &target);

// The streaming step of AppendRTF, on RTF data already written.
void AppendRTFData(const QByteArray &rtf, TRichEdit &target);
