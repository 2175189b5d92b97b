// Pictures in templates: the forms the RTF gives them, the size they are
// shown at, whether they are drawn or shown as a frame, and that a save
// gives back their bytes and groups; a picture inserted in the editor; and
// that nothing is decoded before a picture is drawn, nor anything large
// allocated for a picture that claims a huge size.
#include "lib/HtmlExport.h"
#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QTextBlock>
#include <QTextTable>
#include <QTextDocument>
#include <QtTest>

#include <sys/resource.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small red picture with a blue corner, as PNG, JPEG or BMP.
QImage redImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(220, 0, 0));
    image.setPixelColor(0, 0, Qt::blue);
    return image;
}

QByteArray png(int w = 20, int h = 10) { return encoded(redImage(w, h), "PNG"); }

// A PNG whose header claims another size (its checksum put right).
QByteArray pngClaiming(quint32 w, quint32 h)
{
    QByteArray bytes = png();
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char(w >> (24 - 8 * i));
        bytes[20 + i] = char(h >> (24 - 8 * i));
    }
    quint32 c = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        c ^= uchar(bytes[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char(c >> (24 - 8 * i));
    return bytes;
}

QByteArray rtf(const QByteArray &body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard avant " + body + " apr\\'e8s\\par}"; }

QByteArray hexOf(const QByteArray &bytes) { return bytes.toHex(); }

// The document's text with its object characters, paragraphs joined by CR LF
// (the editor's plain text leaves pictures out).
QString withObjects(const TRichEdit &e)
{
    QStringList blocks;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(QStringLiteral("\r\n"));
}

QList<QTextImageFormat> pictures(const QTextDocument *doc)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                for (int i = 0; i < it.fragment().length(); ++i)
                    out << it.fragment().charFormat().toImageFormat();
            }
        }
    }
    return out;
}

QList<QByteArray> otherBytes(const QTextImageFormat &f)
{
    QList<QByteArray> out;
    for (const QVariant &v : f.property(Rtf::kPictureMoreDataProperty).toList())
        out << v.toByteArray();
    return out;
}

long peakKiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A red 6 x 4 bitmap (as redImage) as a DIB (no file header).
QByteArray dib6x4()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    redImage(6, 4).convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return buffer.data().mid(14);
}

void le16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void le32(QByteArray &out, quint32 v)
{
    le16(out, int(v & 0xFFFF));
    le16(out, int(v >> 16));
}

// A Windows metafile that stretches `dib` onto the page (META_STRETCHDIB).
QByteArray wmfHolding(const QByteArray &dib)
{
    QByteArray record;
    le32(record, 0x00CC0020); // SRCCOPY
    le16(record, 0);          // DIB_RGB_COLORS
    for (int v : {4, 6, 0, 0, 4, 6, 0, 0})
        le16(record, v);
    record += dib;
    if (record.size() % 2)
        record += char(0);
    const quint32 recordWords = quint32(6 + record.size()) / 2;
    QByteArray wmf;
    for (int v : {1, 9, 0x300})
        le16(wmf, v);
    le32(wmf, 9 + recordWords + 3);
    le16(wmf, 0);
    le32(wmf, recordWords);
    le16(wmf, 0);
    le32(wmf, recordWords);
    le16(wmf, 0x0F43);
    wmf += record;
    le32(wmf, 3);
    le16(wmf, 0); // META_EOF
    return wmf;
}

// An enhanced metafile that stretches `dib` onto the page (EMR_STRETCHDIBITS).
QByteArray emfHolding(const QByteArray &dib)
{
    const quint32 header = quint8(dib.at(0)) | quint32(quint8(dib.at(1))) << 8; // no colour table at 24 bits
    QByteArray emf;
    le32(emf, 0x51);
    le32(emf, quint32(80 + dib.size()));
    for (int i = 0; i < 4; ++i)
        le32(emf, 0); // bounds
    for (quint32 v : {0u, 0u, 0u, 0u, 6u, 4u, 80u, header, 80u + header, quint32(dib.size()) - header, 0u,
                      0x00CC0020u, 6u, 4u})
        le32(emf, v);
    emf += dib;
    le32(emf, 14);
    le32(emf, 20);
    for (int i = 0; i < 3; ++i)
        le32(emf, 0); // EMR_EOF
    return emf;
}

} // namespace

Q_DECLARE_METATYPE(QList<QByteArray>)

class TestRtfPictures : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void realTemplates_data();
    void realTemplates();
    void placeBetweenWords();
    void oddGroupsSaveTwiceTheSame_data();
    void oddGroupsSaveTwiceTheSame();
    void drawnOrFramed();
    void insertedImageSurvivesSaveAndLoad();
    void nothingDecodedUntilDrawn();
    void hugeClaimAllocatesNothing();
};

void TestRtfPictures::forms_data()
{
    QTest::addColumn<QByteArray>("body");       // the picture's RTF
    QTest::addColumn<QSizeF>("size");           // shown, in pixels
    QTest::addColumn<bool>("drawn");            // false: a frame
    QTest::addColumn<QByteArray>("bytes");      // the bytes shown
    QTest::addColumn<QList<QByteArray>>("others"); // the other bytes kept
    QTest::addColumn<QByteArrayList>("kept");   // RTF a save writes back

    const QByteArray p = png();
    const QByteArray jpeg = encoded(redImage(16, 8), "JPEG");
    const QByteArray emf = QByteArray::fromHex("0100000084000000000000000000000013000000");
    const QByteArray wmf = QByteArray::fromHex("010009000003b400000004001c00000000000400");
    QTest::newRow("PNG in hex")
        << "{\\pict\\pngblip\\picw20\\pich10\\picwgoal300\\pichgoal150 " + hexOf(p) + "}" << QSizeF(20, 10) << true
        << p << QList<QByteArray>() << QByteArrayList{"{\\pict\\pngblip\\picw20\\pich10\\picwgoal300\\pichgoal150\r\n"};
    QTest::newRow("JPEG in hex, goal twice its pixels")
        << "{\\pict\\jpegblip\\picw16\\pich8\\picwgoal480\\pichgoal240\r\n" + hexOf(jpeg) + "}" << QSizeF(32, 16)
        << true << jpeg << QList<QByteArray>() << QByteArrayList{"\\jpegblip"};
    QTest::newRow("PNG in \\bin, no size words: its own size")
        << "{\\pict\\pngblip\\bin" + QByteArray::number(p.size()) + " " + p + "}" << QSizeF(20, 10) << true << p
        << QList<QByteArray>() << QByteArrayList{"{\\pict\\pngblip\r\n89504e47"};
    QTest::newRow("EMF with a PNG alternative is one picture, shown from the PNG")
        << "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}\\picscalex100\\picscaley100"
           "\\picwgoal300\\pichgoal150\\emfblip\\bliptag-123{\\*\\blipuid 0123456789abcdef}"
           + hexOf(emf) + "}}{\\nonshppict{\\pict\\picwgoal300\\pichgoal150\\pngblip " + hexOf(p) + "}}"
        << QSizeF(20, 10) << true << p << QList<QByteArray>{emf}
        << QByteArrayList{"{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}",
                          "\\emfblip\\bliptag-123{\\*\\blipuid 0123456789abcdef}\r\n01000000",
                          "}}{\\nonshppict{\\pict\\picwgoal300\\pichgoal150\\pngblip\r\n89504e47"};
    QTest::newRow("WMF alone: a frame of its size (hundredths of a millimetre)")
        << "{\\pict\\wmetafile8\\picw2540\\pich1270 " + hexOf(wmf) + "}" << QSizeF(96, 48) << false << wmf
        << QList<QByteArray>() << QByteArrayList{"\\wmetafile8\\picw2540\\pich1270\r\n"};
    // A metafile that puts one bitmap on the page (a pasted picture, a
    // scanned logo) shows that bitmap; the metafile is kept as it was.
    const QByteArray wmfDib = wmfHolding(dib6x4());
    QTest::newRow("WMF holding a bitmap: drawn")
        << "{\\pict\\wmetafile8\\picw159\\pich106\\picwgoal90\\pichgoal60 " + hexOf(wmfDib) + "}" << QSizeF(6, 4)
        << true << wmfDib << QList<QByteArray>() << QByteArrayList{"\\wmetafile8\\picw159"};
    const QByteArray emfDib = emfHolding(dib6x4());
    QTest::newRow("EMF holding a bitmap: drawn")
        << "{\\pict\\emfblip\\picwgoal90\\pichgoal60 " + hexOf(emfDib) + "}" << QSizeF(6, 4) << true << emfDib
        << QList<QByteArray>() << QByteArrayList{"\\emfblip"};
    QTest::newRow("broken data: a frame")
        << QByteArray("{\\pict\\pngblip\\picwgoal300\\pichgoal150 89504e470d0a1a0a0000000d49484452}")
        << QSizeF(20, 10) << false << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << QList<QByteArray>()
        << QByteArrayList{"\\pichgoal150\r\n89504e47"};
    QTest::newRow("a PNG claiming 50,000 x 50,000 pixels: a frame, no wider than 10,000")
        << "{\\pict\\pngblip " + hexOf(pngClaiming(50000, 50000)) + "}" << QSizeF(10000, 10000) << false
        << pngClaiming(50000, 50000) << QList<QByteArray>() << QByteArrayList{"\\pngblip"};
    QTest::newRow("goal times scale")
        << "{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200 " + hexOf(p) + "}"
        << QSizeF(20, 40) << true << p << QList<QByteArray>() << QByteArrayList{"\\picscalex50\\picscaley200"};
    QTest::newRow("cropped")
        << "{\\pict\\pngblip\\picwgoal600\\pichgoal300\\piccropl150\\piccropr150 " + hexOf(p) + "}"
        << QSizeF(20, 20) << true << p << QList<QByteArray>() << QByteArrayList{"\\piccropl150\\piccropr150"};
    const QByteArray dib = encoded(redImage(6, 4), "BMP").mid(14);
    QTest::newRow("device-independent bitmap")
        << "{\\pict\\dibitmap0\\picw6\\pich4 " + hexOf(dib) + "}" << QSizeF(6, 4) << true << dib
        << QList<QByteArray>() << QByteArrayList{"\\dibitmap0"};
    QTest::newRow("object shows its result's picture, its data kept")
        << "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw600\\objh300{\\*\\objdata 01050000 02000000}"
           "{\\result {\\pict\\pngblip\\picwgoal600\\pichgoal300 " + hexOf(p) + "}}}"
        << QSizeF(40, 20) << true << p << QList<QByteArray>{QByteArray::fromHex("0105000002000000")}
        << QByteArrayList{"{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw600\\objh300{\\*\\objdata\r\n0105",
                          "{\\result{\\pict\\pngblip"};
    QTest::newRow("shape shows its picture at the shape's size, its text kept unseen")
        << "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright900\\shpbottom450{\\sp{\\sn shapeType}{\\sv 75}}"
           "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal300\\pichgoal150 " + hexOf(p) + "}}}"
           "{\\shptxt texte cach\\'e9}}{\\shprslt{\\pict\\wmetafile8\\picw100\\pich100 " + hexOf(wmf) + "}}}"
        << QSizeF(60, 30) << true << p << QList<QByteArray>{wmf}
        << QByteArrayList{"{\\sp{\\sn pib}{\\sv{\\pict\\pngblip", "{\\shptxt texte cach\\'e9}",
                          "{\\shprslt{\\pict\\wmetafile8\\picw100\\pich100\r\n0100"};
    QTest::newRow("object with no picture: a frame of its size")
        << QByteArray("{\\object\\objemb\\objw300\\objh150{\\*\\objdata 0105}}") << QSizeF(20, 10) << false
        << QByteArray() << QList<QByteArray>{QByteArray::fromHex("0105")} << QByteArrayList{"\\objw300"};
}

// Each form reads as one picture of the size the file gives, drawn or
// framed; a save and a load give the same bytes and groups back, and a
// second save the same RTF.
void TestRtfPictures::forms()
{
    QFETCH(QByteArray, body);
    QFETCH(QSizeF, size);
    QFETCH(bool, drawn);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, others);
    QFETCH(QByteArrayList, kept);

    TRichEdit e;
    e.LoadFromStream(rtf(body));
    QCOMPARE(withObjects(e), QStringLiteral("avant \uFFFC apr\u00e8s"));
    QCOMPARE(e.Text(), QStringLiteral("avant  apr\u00e8s"));
    QList<QTextImageFormat> found = pictures(e.document());
    QCOMPARE(found.size(), 1);
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), size);
    QCOMPARE(found[0].property(Rtf::kPictureDataProperty).toByteArray(), bytes);
    QCOMPARE(otherBytes(found[0]), others);
    const QImage image = Rtf::PictureImage(found[0], size.toSize());
    QCOMPARE(!image.isNull(), drawn);
    if (drawn) // red, as made; the crop shows its middle
        QVERIFY2(qAbs(image.pixelColor(image.width() / 2, image.height() / 2).red() - 220) < 24,
                 qPrintable(image.pixelColor(image.width() / 2, image.height() / 2).name()));

    const QByteArray saved = e.SaveToStream();
    for (const QByteArray &part : kept)
        QVERIFY2(saved.contains(part), saved.left(600).constData());
    QCOMPARE(saved.count('{'), saved.count('}'));
    TRichEdit again;
    again.LoadFromStream(saved);
    QCOMPARE(withObjects(again), withObjects(e));
    found = pictures(again.document());
    QCOMPARE(found.size(), 1);
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), size);
    QCOMPARE(found[0].property(Rtf::kPictureDataProperty).toByteArray(), bytes);
    QCOMPARE(otherBytes(found[0]), others);
    QCOMPARE(again.SaveToStream(), saved);
}

void TestRtfPictures::realTemplates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("shown"); // per picture: its size, drawn or a frame
    QTest::newRow("LibreOffice: PNG with its metafile") << "lo_lettre_lien_logo.rtf" << QStringList{"96x32 drawn"};
    QTest::newRow("Word: scaled JPEG, EMF with a WMF alternative")
        << "word_photo_jpeg_echelle.rtf" << QStringList{"96x72 drawn", "80x40 drawn"};
    QTest::newRow("WordPad: metafiles holding bitmaps") << "wordpad_image_wmf.rtf" << QStringList{"96x32 drawn", "80x40 drawn"};
    QTest::newRow("mail program: PNG") << "mail_reponse_client.rtf" << QStringList{"80x40 drawn"};
}

// Pictures as office suites and mail programs write them: shown at their
// size, their bytes the same after a save and a load.
void TestRtfPictures::realTemplates()
{
    QFETCH(QString, file);
    QFETCH(QStringList, shown);
    QFile f(QStringLiteral(CAUSELIN_TEST_DATA "/rtf/real/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    TRichEdit e;
    e.LoadFromStream(f.readAll());
    QStringList found;
    const QList<QTextImageFormat> before = pictures(e.document());
    for (const QTextImageFormat &p : before) {
        const QSize size(qRound(p.width()), qRound(p.height()));
        found << QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                     .arg(Rtf::PictureImage(p, size).isNull() ? "frame" : "drawn");
    }
    QCOMPARE(found, shown);
    TRichEdit again;
    again.LoadFromStream(e.SaveToStream());
    const QList<QTextImageFormat> after = pictures(again.document());
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].property(Rtf::kPictureDataProperty), before[i].property(Rtf::kPictureDataProperty));
        QCOMPARE(otherBytes(after[i]), otherBytes(before[i]));
    }
}

// A picture stands where it was among the words, in its paragraph, and
// stays there through a save; a pair and pictures side by side too.
void TestRtfPictures::placeBetweenWords()
{
    const QByteArray p = hexOf(png());
    const QByteArray body = "{\\rtf1\\ansi\\pard un {\\b deux}{\\pict\\pngblip " + p
        + "}trois\\par\\pard{\\*\\shppict{\\pict\\emfblip 0100}}{\\nonshppict{\\pict\\pngblip " + p
        + "}}{\\pict\\pngblip " + p + "} quatre {\\pict\\wmetafile8 0100\\par}\\par}";
    TRichEdit e;
    e.LoadFromStream(body);
    const QString text = QStringLiteral("un deux\uFFFCtrois\r\n\uFFFC\uFFFC quatre \uFFFC");
    QCOMPARE(withObjects(e), text);
    QCOMPARE(pictures(e.document()).size(), 4);
    // The picture after the bold word takes the format in force outside it.
    QCOMPARE(pictures(e.document()).at(0).fontWeight(), int(QFont::Normal));
    TRichEdit again;
    again.LoadFromStream(e.SaveToStream());
    QCOMPARE(withObjects(again), text);
    QCOMPARE(again.SaveToStream(), e.SaveToStream());

    // The e-mail holds the words, not the pictures' object characters.
    const QString html = RichTextToHtmlLines(*e.document(), e.DefaultCharFormat()).join(QString());
    QVERIFY(html.contains(QStringLiteral("trois")));
    QVERIFY(!html.contains(QChar::ObjectReplacementCharacter));

    // A \shppict and a \nonshppict of groups apart are two pictures, and stay two.
    for (const QByteArray &twoApart :
         {"{\\rtf1 {{\\*\\shppict{\\pict\\pngblip " + p + "}}}{\\nonshppict{\\pict\\pngblip " + p + "}}}",
          "{\\rtf1 {\\f0\\shppict{\\pict\\pngblip " + p + "}}{\\'01\\nonshppict{\\pict\\pngblip " + p + "}}}"}) {
        TRichEdit apart;
        apart.LoadFromStream(twoApart);
        QCOMPARE(withObjects(apart), QStringLiteral("\uFFFC\uFFFC"));
        TRichEdit apartAgain;
        apartAgain.LoadFromStream(apart.SaveToStream());
        QCOMPARE(withObjects(apartAgain), withObjects(apart));
        QCOMPARE(apartAgain.SaveToStream(), apart.SaveToStream());
    }

    // In a table's cell, the picture stays in its cell.
    TRichEdit table;
    table.LoadFromStream("{\\rtf1\\ansi \\trowd\\cellx2000\\cellx4000\\pard\\intbl a{\\pict\\pngblip " + p
                         + "}\\cell\\pard\\intbl b\\cell\\row\\pard fin\\par}");
    QTextCursor at(table.document());
    at.setPosition(int(table.document()->toRawText().indexOf(QChar::ObjectReplacementCharacter)) + 1);
    QVERIFY(at.charFormat().isImageFormat());
    QVERIFY(at.currentTable());
    QCOMPARE(at.currentTable()->cellAt(at).column(), 0);
    TRichEdit tableAgain;
    tableAgain.LoadFromStream(table.SaveToStream());
    QCOMPARE(withObjects(tableAgain), withObjects(table));
    QCOMPARE(tableAgain.SaveToStream(), table.SaveToStream());

    // A file cut short inside a picture still loads it, and saves balanced groups.
    TRichEdit cut;
    cut.LoadFromStream("{\\rtf1 a{\\*\\shppict{\\pict\\pngblip{\\*\\blipuid 12}" + p.left(40));
    QCOMPARE(withObjects(cut), QStringLiteral("a\uFFFC"));
    const QByteArray saved = cut.SaveToStream();
    QCOMPARE(saved.count('{'), saved.count('}'));
    TRichEdit back;
    back.LoadFromStream(saved);
    QCOMPARE(back.SaveToStream(), saved);
}

void TestRtfPictures::oddGroupsSaveTwiceTheSame_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("a word followed by control characters only")
        << QByteArray("{\\rtf1 {\\object\\objw300\\objh200{\\*\\objdata 0105}x{\\pi\x01\x02{}}}}");
    QTest::newRow("\\bin and 8-bit text outside the data")
        << QByteArray("{\\rtf1 {\\pict\\pngblip{\\*\\blipuid\\bin3 a}\xff}{\\*\\x \xe9t\\'zz\\'e9}8950}}");
    QTest::newRow("a tab and escaped braces in a kept group")
        << QByteArray("{\\rtf1 {\\pict\\wmetafile8{\\*\\picprop{\\sv a\tb\\{\\}\\\\}}0100}}");
    QTest::newRow("control characters between a group and its picture word")
        << QByteArray("{\\rtf1 {\\object\\objw300\\objh200{\\result{\\*\x02\\\x80\\pict\\pngblip 8950}}}}");
    QTest::newRow("a row's words inside a picture in a cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell\\pard\\intbl "
                      "{\\*\\shppict{\\pict\\jpegblip ffd8}\\cellx\\intbl b\\cell\\row\\pard c\\par}");
    QTest::newRow("odd number of hex digits") << QByteArray("{\\rtf1 {\\pict\\pngblip 895 04e4 }}");
}

// Whatever a picture's groups hold, a save reads back to the same objects,
// and saving that again gives the same bytes.
void TestRtfPictures::oddGroupsSaveTwiceTheSame()
{
    QFETCH(QByteArray, rtf);
    TRichEdit e;
    e.LoadFromStream(rtf);
    QCOMPARE(pictures(e.document()).size(), 1);
    const QByteArray saved = e.SaveToStream();
    TRichEdit again;
    again.LoadFromStream(saved);
    QCOMPARE(withObjects(again), withObjects(e));
    QCOMPARE(again.SaveToStream(), saved);
}

// What the editor paints: the picture's pixels, or a light frame.
void TestRtfPictures::drawnOrFramed()
{
    QTextDocument doc;
    Rtf::InstallObjectHandlers(&doc);
    QTextCursor c(&doc);
    QVERIFY(Rtf::Read(rtf("{\\pict\\pngblip\\picwgoal600\\pichgoal600 " + hexOf(png(40, 40))
                          + "}{\\pict\\emfblip\\picwgoal600\\pichgoal600 0100}"),
                      c, QTextCharFormat()));
    doc.setDocumentMargin(0);
    QImage canvas(400, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        doc.drawContents(&painter);
    }
    int red = 0, frame = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor pixel = canvas.pixelColor(x, y);
            red += pixel.red() > 200 && pixel.green() < 40;
            frame += pixel == QColor(0xF4, 0xF4, 0xF4);
        }
    }
    QVERIFY2(red > 30 * 30, qPrintable(QString::number(red)));
    QVERIFY2(frame > 30 * 30, qPrintable(QString::number(frame)));
}

// A picture put in by the editor is a PNG of the image's size, written as a
// \pict of its own and read back with the same pixels.
void TestRtfPictures::insertedImageSurvivesSaveAndLoad()
{
    TRichEdit e;
    e.SetText(QStringLiteral("logo  ici"));
    QTextCursor c(e.document());
    c.setPosition(5);
    QImage image = redImage(30, 12);
    image.setPixelColor(29, 11, Qt::green);
    Rtf::InsertPicture(c, image);
    const QByteArray saved = e.SaveToStream();
    QVERIFY2(saved.contains("{\\pict\\pngblip\\picw30\\pich12\\picwgoal450\\pichgoal180\r\n89504e47"), saved.constData());
    TRichEdit again;
    again.LoadFromStream(saved);
    QCOMPARE(withObjects(again), QStringLiteral("logo \uFFFC ici"));
    const QList<QTextImageFormat> found = pictures(again.document());
    QCOMPARE(found.size(), 1);
    QCOMPARE(QSizeF(found[0].width(), found[0].height()), QSizeF(30, 12));
    const QImage back = Rtf::PictureImage(found[0], QSize(30, 12));
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(again.SaveToStream(), saved);
    // Text typed after the picture is text, not another picture, and in a
    // format without the picture's bytes when given WithoutPicture.
    c.insertText(QStringLiteral("x"), Rtf::WithoutPicture(c.charFormat()));
    QCOMPARE(pictures(e.document()).size(), 1);
    QCOMPARE(withObjects(e), QStringLiteral("logo \uFFFCx ici"));
    c.setPosition(7);
    QVERIFY(!c.charFormat().hasProperty(Rtf::kPictureDataProperty));
    QVERIFY(!c.charFormat().isImageFormat());
}

// Loading and saving decodes nothing; drawing decodes each picture once,
// at its size, whatever the number of times it is drawn.
void TestRtfPictures::nothingDecodedUntilDrawn()
{
    QByteArray body;
    for (int i = 0; i < 20; ++i)
        body += "{\\pict\\pngblip\\picwgoal300\\pichgoal150 " + hexOf(png(50 + i, 7)) + "}";
    const int before = Rtf::PicturesDecoded();
    TRichEdit e;
    e.LoadFromStream(rtf(body));
    TRichEdit again;
    again.LoadFromStream(e.SaveToStream());
    QCOMPARE(pictures(again.document()).size(), 20);
    QCOMPARE(Rtf::PicturesDecoded(), before);

    QTextDocument doc;
    Rtf::InstallObjectHandlers(&doc);
    QTextCursor c(&doc);
    Rtf::Read(rtf(body), c, QTextCharFormat());
    doc.setTextWidth(800);
    QImage canvas(800, 400, QImage::Format_RGB32);
    QPainter painter(&canvas);
    doc.drawContents(&painter);
    doc.drawContents(&painter);
    QCOMPARE(Rtf::PicturesDecoded(), before + 20);
}

// A picture that claims a huge size shows as a frame without being decoded.
void TestRtfPictures::hugeClaimAllocatesNothing()
{
    const long peak = peakKiB();
    const int decoded = Rtf::PicturesDecoded();
    for (const QByteArray &bytes : {pngClaiming(50000, 50000), pngClaiming(20000, 20000), pngClaiming(9000, 9000)}) {
        QTextDocument doc;
        Rtf::InstallObjectHandlers(&doc);
        QTextCursor c(&doc);
        Rtf::Read(rtf("{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + hexOf(bytes) + "}"), c, QTextCharFormat());
        const QTextImageFormat f = pictures(&doc).value(0);
        QVERIFY(Rtf::PictureImage(f, QSize(10000, 10000)).isNull());
        QVERIFY(Rtf::PictureImage(f, QSize(20, 20)).isNull());
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            doc.drawContents(&painter);
        }
        int frame = 0; // the frame's inside
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x)
                frame += canvas.pixelColor(x, y) == QColor(0xF4, 0xF4, 0xF4);
        }
        QVERIFY2(frame > 15 * 15, qPrintable(QString::number(frame)));
    }
    QCOMPARE(Rtf::PicturesDecoded(), decoded);
    QVERIFY2(peakKiB() - peak < 64 * 1024, qPrintable(QString::number(peakKiB() - peak)));
}

QTEST_MAIN(TestRtfPictures)
#include "tst_rtf_pictures.moc"
