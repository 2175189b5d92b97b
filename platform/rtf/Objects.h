#pragma once
// How the editor lays out and draws the inline objects of a message: kept
// objects take no room, or show a short text (a footnote's number, raised).
#include <QObject>
#include <QTextObjectInterface>

namespace Rtf {

class KeptObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;
};

} // namespace Rtf
