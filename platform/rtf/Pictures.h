#pragma once
// Pictures of a message: what the reader gathers of a picture's groups
// (\pict, a {\*\shppict}{\nonshppict} pair, an \object, a shape), how the
// writer writes them back, and how the editor draws them.
//
// A picture is an image format (QTextImageFormat, U+FFFC in the text) whose
// width and height are the size shown, in pixels at 96 dpi, and which
// carries the picture's bytes and the RTF of its groups as read (see the
// picture properties in Codec.h). Nothing is decoded until the picture is
// drawn, and then at the size shown.
#include "platform/rtf/Tokenizer.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QTextImageFormat>
#include <QTextObjectInterface>

#include <functional>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace Rtf {

// What a picture's bytes hold, as the RTF names it (kPictureTypeProperty).
enum class PictureType : int { Unknown, Png, Jpeg, Emf, Wmf, Dib, Bitmap, MacPict, Os2Metafile, ObjectData };

// A picture's size is kept within this many pixels either way.
constexpr int kMaxPictureSide = 10000;

// Reads the tokens of one picture's groups and keeps them: the words and
// groups as RTF, each \pict's data (hex or \bin) and an \object's data as
// bytes, with a place for them in the RTF.
class PictureReader {
public:
    // Writes a control word that names a font or a colour (\f3, \cf2) as a
    // reference of kept RTF; returns false for the other words.
    using References = std::function<bool(const Token &word, QByteArray &out)>;

    bool reading() const { return m_reading; }
    // A \shppict has ended and its \nonshppict alternative may follow.
    bool pending() const { return m_pending; }

    // Starts a picture with the word that opened its group (`starred`: the
    // group began with \*); `base` is the character format in force.
    void start(const Token &word, bool starred, const QTextCharFormat &base, References references);
    // The \nonshppict group that follows a \shppict joins it.
    void join(const Token &word, bool starred);
    // Takes one token of the picture; true when it closed the picture's group.
    bool take(const Token &t);
    // The picture read so far, its open groups closed; the reader is empty again.
    QTextImageFormat finish();

private:
    struct Slot {
        PictureType type = PictureType::Unknown;
        bool picture = true; // false: an \object's data
        QByteArray data;
        int nibble = -1;
        bool placed = false; // its place is in the kept RTF
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        int cropl = 0, cropr = 0, cropt = 0, cropb = 0;
    };
    void word(const Token &t);
    void appendData(Slot &slot, int index, const char *data, int size, bool hex);
    bool keepText(const char *data, int size); // false: nothing kept

    bool m_reading = false;
    bool m_pending = false;
    bool m_pair = false;          // the outer group is a \shppict
    bool m_groupOpened = false;   // a word now opens its group
    bool m_afterWord = false;     // text needs a delimiter
    QByteArray m_kept;
    std::vector<Slot> m_slots;
    std::vector<int> m_groups;    // per open group: the slot its text fills, -1: none
    int m_objw = 0, m_objh = 0, m_objscalex = 100, m_objscaley = 100;
    int m_shape[4] = {0, 0, 0, 0}; // the first shape's \shpleft, \shptop, \shpright, \shpbottom
    bool m_shapeSeen[4] = {false, false, false, false};
    QTextCharFormat m_base;
    References m_references;
};

// Appends the picture as RTF: its kept groups with its bytes as hex, or a
// PNG \pict for a picture made in the editor. `appendKept` writes kept RTF
// (it resolves font and colour references). Returns true when the picture
// is a \shppict without its \nonshppict, which a reader joins to a
// \nonshppict right after it: `afterLoneShppict` tells that `out` ends
// with one, and an empty group then keeps the two pictures apart.
bool AppendPicture(const QTextImageFormat &format, const QTextDocument *document, QByteArray &out,
                   const std::function<void(const QByteArray &kept, QByteArray &out)> &appendKept,
                   bool afterLoneShppict = false);

// Inserts the image at the cursor as a PNG picture of its size.
void InsertPicture(QTextCursor &cursor, const QImage &image);

// The format without what makes it a picture (its bytes, its RTF, its
// size...): the format of text typed next to a picture.
QTextCharFormat WithoutPicture(QTextCharFormat format);

// The size the picture is shown at, in pixels.
QSizeF PictureSize(const QTextImageFormat &format, const QTextDocument *document = nullptr);

// The picture decoded for a size in device pixels (its shown size, cropped
// parts included), from a bounded cache; a null image when it cannot be
// drawn (a metafile, broken data, a size beyond what may be allocated).
QImage PictureImage(const QTextImageFormat &format, const QSize &size, const QTextDocument *document = nullptr);

// How many pictures have been decoded since the program started.
int PicturesDecoded();

// Lays out and draws pictures: their image, or a light frame of their size.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;
};

} // namespace Rtf
