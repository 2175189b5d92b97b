/*
 * Keeps a paragraph that is held in several blocks looking like one paragraph. Each block after
 * its first carries a continuation flag. While blocks follow, the first block keeps the
 * paragraph's space after in a soft property, and the last block shows that space as its bottom
 * margin. ParagraphFirstBlock and ParagraphLastBlock find a paragraph's ends, and
 * ContinuationFormat derives the later blocks' format from the first's. FormatParagraph and
 * FormatParagraphs bring blocks back to that shape, or, with apply false, only report that they
 * differ; StartParagraphs splits continuation blocks off as paragraphs of their own.
 */
#include "platform/rtf/LongParagraphs.h"

#include "platform/rtf/Codec.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace Rtf {

namespace {

// The space after the paragraph whose first block has this format: its
// bottom margin, or, while the paragraph is held in several blocks, what the
// first block keeps of it.
qreal spaceAfter(const QTextBlockFormat &first)
{
    // A bottom margin set on the first block wins over the kept value; margin 0 with a kept 12
    // gives 12.
    if (first.bottomMargin() != 0 || !first.hasProperty(kSoftSpaceAfterProperty))
        return first.bottomMargin();
    return first.doubleProperty(kSoftSpaceAfterProperty);
}

} // namespace

bool IsSoftContinuation(const QTextBlockFormat &format)
{
    return format.boolProperty(kSoftContinuationProperty);
}

bool IsSoftContinuation(const QTextBlock &block)
{
    return block.isValid() && IsSoftContinuation(block.blockFormat());
}

QTextBlock ParagraphFirstBlock(QTextBlock block)
{
    // Stops at the document's first block even when that block is flagged.
    while (IsSoftContinuation(block) && block.previous().isValid())
        block = block.previous();
    return block;
}

QTextBlock ParagraphLastBlock(QTextBlock block)
{
    while (IsSoftContinuation(block.next()))
        block = block.next();
    return block;
}

QTextBlockFormat ParagraphFormat(const QTextBlock &first)
{
    QTextBlockFormat f = first.blockFormat();
    // The kept space after goes back to being the bottom margin, as a paragraph of one block would
    // carry it.
    if (f.hasProperty(kSoftSpaceAfterProperty)) {
        const qreal after = spaceAfter(f);
        f.clearProperty(kSoftSpaceAfterProperty);
        f.setBottomMargin(after);
    }
    return f;
}

QTextBlockFormat ContinuationFormat(const QTextBlockFormat &first, int listIndent)
{
    QTextBlockFormat f = first;
    // Properties a paragraph shows once are dropped; clearing ObjectIndex also leaves the block
    // out of the first block's list, so Qt draws no marker for it.
    for (const int property : {int(QTextFormat::ObjectIndex), int(QTextFormat::BlockTopMargin),
                               int(QTextFormat::BlockBottomMargin), int(QTextFormat::TextIndent),
                               int(QTextFormat::PageBreakPolicy), int(QTextFormat::HeadingLevel),
                               int(QTextFormat::BlockMarker), kSoftSpaceAfterProperty})
        f.clearProperty(property);
    // A list item's text stands at its list's indent: the blocks after it too.
    if (const int indent = first.indent() + listIndent)
        f.setIndent(indent);
    else
        f.clearProperty(QTextFormat::BlockIndent);
    f.setProperty(kSoftContinuationProperty, true);
    return f;
}

bool FormatParagraph(const QTextBlock &first, bool apply)
{
    if (!first.isValid())
        return false;
    const QTextBlockFormat was = first.blockFormat();
    const QTextBlock next = first.next();
    const bool held = IsSoftContinuation(next);
    if (!held && !was.hasProperty(kSoftContinuationProperty) && !was.hasProperty(kSoftSpaceAfterProperty))
        return false; // a paragraph of one block, as most are
    const qreal after = spaceAfter(was);
    QTextBlockFormat head = was;
    // The first block is never a continuation, and its space after is kept as the soft property
    // while blocks follow it, or else as its bottom margin.
    head.clearProperty(kSoftContinuationProperty);
    head.clearProperty(kSoftSpaceAfterProperty);
    head.clearProperty(QTextFormat::BlockBottomMargin);
    if (after != 0)
        held ? head.setProperty(kSoftSpaceAfterProperty, after) : head.setBottomMargin(after);

    QTextCursor c(first);
    bool changed = false;
    if (head != was) {
        // With apply false the first difference found is answered at once, before anything is
        // changed.
        if (!apply)
            return true;
        c.setBlockFormat(head);
        changed = true;
    }
    if (!held)
        return changed;
    const QTextList *list = first.textList();
    const QTextBlockFormat piece = ContinuationFormat(head, list ? list->format().indent() : 0);
    for (QTextBlock b = next; IsSoftContinuation(b); b = b.next()) {
        QTextBlockFormat want = piece;
        // Only the last continuation block carries the space after, so it shows below the whole
        // paragraph.
        if (after != 0 && !IsSoftContinuation(b.next()))
            want.setBottomMargin(after);
        if (b.blockFormat() == want)
            continue;
        if (!apply)
            return true;
        c.setPosition(b.position());
        c.setBlockFormat(want);
        changed = true;
    }
    return changed;
}

bool FormatParagraphs(QTextDocument *document, int from, int to, bool apply)
{
    const int last = document->characterCount() - 1;
    from = qBound(0, from, last);
    to = qBound(from, to, last);
    bool changed = false;
    // Starts at the first block of the paragraph holding `from` and stops after the paragraph that
    // reaches past `to`, so only whole paragraphs are reshaped.
    for (QTextBlock b = ParagraphFirstBlock(document->findBlock(from)); b.isValid();) {
        if (FormatParagraph(b, apply)) {
            if (!apply)
                return true;
            changed = true;
        }
        const QTextBlock end = ParagraphLastBlock(b);
        if (end.position() + end.length() > to)
            break;
        b = end.next();
    }
    return changed;
}

void StartParagraphs(QTextDocument *document, int from, int to)
{
    const int last = document->characterCount() - 1;
    from = qBound(0, from, last);
    to = qBound(from, to, last);
    QTextCursor c(document);
    // The block holding `from` is left as it is, and each continuation after it, up to `to`,
    // becomes a paragraph of its own.
    for (QTextBlock b = document->findBlock(from).next(); b.isValid() && b.position() <= to; b = b.next()) {
        if (!IsSoftContinuation(b))
            continue;
        // Formatted as its paragraph: a list item starts the next item.
        QTextBlockFormat f = ParagraphFirstBlock(b).blockFormat();
        f.clearProperty(kSoftContinuationProperty);
        c.setPosition(b.position());
        c.setBlockFormat(f);
    }
    // Widened by one character each way so that the paragraphs touching the range are reshaped
    // too; a first block whose followers are gone gets its bottom margin back.
    FormatParagraphs(document, from - 1, to + 1);
}

} // namespace Rtf
