#include "lib/kx32_RTF.h"

#include "platform/Errors.h"
#include "platform/RichEdit.h"

#include <QtGlobal>

#include <climits>

namespace {

// Suspends the redrawing of an editor for as long as it lives.
class UpdateSuspended {
public:
    explicit UpdateSuspended(TRichEdit &editor) : m_editor(editor) { m_editor.BeginUpdate(); }
    ~UpdateSuspended() { m_editor.EndUpdate(); }
    UpdateSuspended(const UpdateSuspended &) = delete;
    UpdateSuspended &operator=(const UpdateSuspended &) = delete;

private:
    TRichEdit &m_editor;
};

// A limit on the target's length (0: none) never cuts what it already holds
// nor what comes in: it grows by the size of the data, from whichever is
// larger of the limit and the present length.
void makeRoomFor(TRichEdit &target, qsizetype incoming)
{
    const int limit = target.MaxLength();
    if (limit <= 0)
        return;
    const qint64 present = qMax<qint64>(limit, target.document()->characterCount());
    target.SetMaxLength(int(qMin<qint64>(INT_MAX, present + incoming)));
}

} // namespace

void CopyRTF(const TRichEdit &source, TRichEdit &target)
{
    target.LoadFromStream(source.SaveToStream());
}

void AppendRTF(const TRichEdit &source, TRichEdit &target)
{
    UpdateSuspended suspended(target);
    AppendRTFData(source.SaveToStream(), target);
}

void AppendRTFData(const QByteArray &rtf, TRichEdit &target)
{
    UpdateSuspended suspended(target);
    makeRoomFor(target, rtf.size());
    if (!target.StreamIn(rtf))
        throw EError(QStringLiteral("Error appending RTF data."));
}
