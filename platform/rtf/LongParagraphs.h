#pragma once
// Paragraphs of very many soft line breaks, held in several blocks.
//
// Qt lays a block out whole before it can paint any of it, and shapes every
// line of it on its own: one paragraph of 500,000 soft line breaks would keep
// a shown editor busy for seconds. The reader ends the block every
// kSoftBreaksPerBlock soft breaks instead: the block separator stands where
// the break stood (one position, as U+2028), and the blocks that follow are
// marked with kSoftContinuationProperty (Codec.h). Everything that reads
// paragraphs treats such a separator as a soft line break: the editor's text
// and positions, the RTF writer (`\line`), the e-mail export (`<BR>`).
//
// The first block of the paragraph holds its properties and its list item.
// The blocks after it show the same alignment, margins and line spacing, with
// no space before, no first-line indent and no bullet of their own; the space
// after the paragraph is shown after its last block, and kept in its first
// (kSoftSpaceAfterProperty) so that it survives edits of the last one.
#include <QTextBlock>
#include <QTextBlockFormat>

class QTextDocument;

namespace Rtf {

// Soft line breaks a block holds at most; the next one ends the block.
constexpr int kSoftBreaksPerBlock = 1000;

bool IsSoftContinuation(const QTextBlockFormat &format);
bool IsSoftContinuation(const QTextBlock &block);

// The first and the last block of the paragraph the block belongs to.
QTextBlock ParagraphFirstBlock(QTextBlock block);
QTextBlock ParagraphLastBlock(QTextBlock block);

// The format of the paragraph whose first block is `first`, as a paragraph
// held in one block would have it (the space after it as its bottom margin).
QTextBlockFormat ParagraphFormat(const QTextBlock &first);

// The format of the blocks that continue a paragraph whose first block has
// the format `first` (and, in a list, the list's indent `listIndent`).
QTextBlockFormat ContinuationFormat(const QTextBlockFormat &first, int listIndent = 0);

// Gives the blocks of the paragraph that starts at `first` the formats its
// first block calls for. Returns true when a format was (or, without
// `apply`, would be) changed.
bool FormatParagraph(const QTextBlock &first, bool apply = true);

// The same for every paragraph with a block between the positions.
bool FormatParagraphs(QTextDocument *document, int from, int to, bool apply = true);

// A paragraph break typed or pasted inside a paragraph held in several blocks
// starts a paragraph: the blocks marked as continuations that start after
// `from` and at `to` at the latest become paragraphs of their own, formatted
// as the paragraph they were cut from. The paragraphs around are formatted.
void StartParagraphs(QTextDocument *document, int from, int to);

} // namespace Rtf
