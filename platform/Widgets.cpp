/*
 * Builds and paints the window's small custom widgets and icons. Most of them paint themselves in
 * paintEvent from their own state (the lamp's flag, the label's text, the button's icon and
 * caption) instead of relying on style sheets. The icon functions draw a fresh pixmap on every
 * call. TCaptionPanel puts a coloured bar above an empty body that callers fill, and
 * TColumnListBox resets its grid after each resize so the given number of columns spans the
 * viewport.
 */
#include "platform/Widgets.h"

#include "platform/Accessible.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

TCaptionPanel::TCaptionPanel(const QString &caption, bool closeButton, QWidget *parent)
    : QFrame(parent)
    , m_body(new QWidget(this))
{
    // White on violet, by the widgets' own colours (each its own: the
    // window's style sheet gives a widget that takes its parent's the
    // program's colours): a style sheet of their own would restyle them,
    // and their parts, apart from the window's.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("captionBar"));
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, QColor(0x5B, 0x2C, 0x83));
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::ButtonText, Qt::white);
    bar->setPalette(colours);
    bar->setAutoFillBackground(true);
    m_caption = new QLabel(caption, bar);
    m_caption->setPalette(colours);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    m_caption->setFont(f);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 2, 2);
    barLayout->addWidget(m_caption, 1);
    // Without a close button m_close stays null, so CloseButton() returns nullptr and ButtonClick
    // is never emitted.
    if (closeButton) {
        m_close = new QToolButton(bar);
        m_close->setText(QStringLiteral("×"));
        m_close->setAutoRaise(true);
        QFont bold = m_close->font();
        bold.setBold(true);
        m_close->setFont(bold);
        m_close->setPalette(colours);
        m_close->setToolTip(QStringLiteral("Fermer"));
        connect(m_close, &QToolButton::clicked, this, &TCaptionPanel::ButtonClick);
        barLayout->addWidget(m_close);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
}

QString TCaptionPanel::Caption() const
{
    return m_caption->text();
}

TJvLED::TJvLED(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(12, 12);
    SetAccessibleRole(this, QAccessible::StaticText);
    // Called here so the off state already has its name, description and tooltip before the first
    // SetStatus, which returns early when the state does not change.
    showStatusAsText();
}

void TJvLED::SetStatus(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    showStatusAsText();
    update();
}

void TJvLED::showStatusAsText()
{
    // Said in words too, for who cannot tell red from green or cannot see it.
    const QString text = m_on ? QStringLiteral("Message copié") : QStringLiteral("Message non copié");
    setAccessibleName(text);
    setAccessibleDescription(m_on ? QStringLiteral("Voyant vert : le message est dans le presse-papiers")
                                  : QStringLiteral("Voyant rouge : le message n'a pas été copié depuis son ouverture"));
    setToolTip(text);
}

void TJvLED::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The diameter leaves 3 pixels on each side; at the minimum 12 x 12 size d is 6 and the circle
    // spans 3 to 9 on both axes.
    const int d = qMin(width(), height()) - 6;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor c = m_on ? QColor(0x20, 0xC0, 0x30) : QColor(0xD0, 0x20, 0x20);
    // The gradient's centre sits a fifth of the diameter up and left of the circle's centre,
    // lighter there and darker at the rim, so the lamp looks lit from the upper left.
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(1, c.darker(130));
    p.setBrush(g);
    p.setPen(QPen(c.darker(200), 1));
    p.drawEllipse(r);
}

TFramedLabel::TFramedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
}

void TFramedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the 1-pixel pen on pixel centres, and Shadow + 1 is taken off so
    // the shadow, moved by Shadow, still fits: a 100 x 30 label gets a frame from 0.5 to 96.5
    // across and a shadow reaching 99.5.
    const QRectF frame(0.5, 0.5, width() - Shadow - 1, height() - Shadow - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(frame.translated(Shadow, Shadow), Radius, Radius);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 255), 1));
    p.drawRoundedRect(frame, Radius, Radius);
    p.setPen(QColor(0, 0, 128));
    p.setFont(font());
    p.drawText(frame, alignment(), text());
}

// The column count is raised to at least 1, so the grid width in resizeEvent never divides by
// zero.
TColumnListBox::TColumnListBox(int columns, QWidget *parent)
    : QListWidget(parent)
    , m_columns(qMax(1, columns))
{
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemClicked, this, &TColumnListBox::OnClick);
}

void TColumnListBox::keyPressEvent(QKeyEvent *event)
{
    const QListWidgetItem *before = currentItem();
    const bool wasSelected = before && before->isSelected();
    QListWidget::keyPressEvent(event);
    const QListWidgetItem *after = currentItem();
    // Only a key that leaves a selected current item that is new, or newly selected, counts: an
    // arrow pressed at the end of the list moves nothing and emits no OnClick.
    if (after && after->isSelected() && (after != before || !wasSelected))
        emit OnClick();
}

void TColumnListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    // Each cell is a fixed share of the viewport width, so exactly m_columns columns show: 300
    // pixels and 3 columns give 100-pixel cells, one text line plus 2 pixels high.
    setGridSize(QSize(viewport()->width() / m_columns, fontMetrics().height() + 2));
}

TWrapButton::TWrapButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void TWrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the bevel and state; both are then drawn
    // by hand below, the caption with word wrap.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);

    const int margin = icon().isNull() ? 4 : 11;
    QRect area = rect().adjusted(margin, 2, -4, -2);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect iconRect(area.left(), area.center().y() - size.height() / 2, size.width(), size.height());
        icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        area.setLeft(iconRect.right() + 8);
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const Qt::Alignment align = icon().isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    p.drawText(area, int(align) | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

QIcon CauselinIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A violet speech bubble holding three lines of text.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 3, 28, 20), 6, 6);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(6, 30);
    tail.lineTo(15, 22);
    tail.closeSubpath();
    // The tail is united with the rounded box so the outline is drawn as one shape, with no line
    // where the two meet.
    bubble = bubble.united(tail);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0xA7, 0x7B, 0xD6));
    g.setColorAt(1, QColor(0x5B, 0x2C, 0x83));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x3A, 0x18, 0x58), 1.2));
    p.drawPath(bubble);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 9), QPointF(24, 9));
    p.drawLine(QPointF(8, 13), QPointF(24, 13));
    p.drawLine(QPointF(8, 17), QPointF(18, 17));
    p.end();
    return QIcon(pm);
}

QIcon FormatIcon(const QString &glyph)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2E, 0x1A, 0x47);
    p.setPen(ink);
    if (glyph == QLatin1String("bold") || glyph == QLatin1String("italic") || glyph == QLatin1String("underline")
        || glyph == QLatin1String("strike")) {
        // The letters are drawn in the program's own type, which is loaded
        // already when the tool bar first shows (a face or a size of their
        // own would cost a font look-up each at start), scaled to the
        // icon. Bold is the letter's outline drawn thicker, italic the
        // letter slanted.
        const QFont f = QApplication::font();
        const bool strike = glyph == QLatin1String("strike");
        const QString letter = glyph == QLatin1String("italic") ? QStringLiteral("I")
            : glyph == QLatin1String("underline")              ? QStringLiteral("S")
            : strike                                           ? QStringLiteral("ab")
                                                               : QStringLiteral("G");
        // The path is laid out at the font's own size with its baseline at y 0. It is then scaled
        // so the capital height becomes 10 pixels, or the x-height 7 for the strike's lower-case
        // letters: a capital height of 7 gives a scale of about 1.43.
        const QFontMetricsF metrics(f);
        QPainterPath path;
        path.addText(QPointF(0, 0), f, letter);
        const qreal scale = (strike ? 7.0 : 10.0) / (strike ? metrics.xHeight() : metrics.capHeight());
        QTransform shape = QTransform::fromScale(scale, scale);
        // A shear of -0.25 moves each point left by a quarter of its y. The glyphs lie above the
        // baseline at negative y, so their tops move right and the letter slants.
        if (glyph == QLatin1String("italic"))
            shape = shape * QTransform(1, 0, -0.25, 1, 0, 0);
        path = shape.map(path);
        const QRectF box = path.boundingRect();
        // Centres the glyph at x 8 and puts its bottom at y 12.5 (11.5 for strike), which leaves
        // room for the underline drawn at 14.5.
        path.translate(8 - box.center().x(), (strike ? 11.5 : 12.5) - box.bottom());
        p.setPen(glyph == QLatin1String("bold") ? QPen(ink, 0.9) : QPen(Qt::NoPen));
        p.setBrush(ink);
        p.drawPath(path);
        if (glyph == QLatin1String("underline") || strike) {
            const QRectF shown = path.boundingRect();
            // The strike line crosses the middle of the drawn letters and the underline sits at a
            // fixed height below them; both reach 0.5 pixel past the letters on each side.
            const qreal y = strike ? shown.center().y() : 14.5;
            p.setPen(QPen(ink, 1));
            p.drawLine(QPointF(shown.left() - 0.5, y), QPointF(shown.right() + 0.5, y));
        }
    } else if (glyph == QLatin1String("bullets")) {
        p.setBrush(ink);
        for (int y : {3, 8, 13}) {
            p.drawEllipse(QPointF(3, y), 1.5, 1.5);
            p.drawLine(6, y, 15, y);
        }
    } else {
        const int widths[] = {14, 9, 14, 9};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            // Four lines at y 2, 6, 10 and 14, alternately long and short. Right alignment ends
            // them at x 15, and any name other than left or right centres them: (16 - 9) / 2 puts
            // a short line at x 3.
            const int x = glyph == QLatin1String("left") ? 1 : glyph == QLatin1String("right") ? 15 - w : (16 - w) / 2;
            p.drawLine(x, 2 + i * 4, x + w, 2 + i * 4);
        }
    }
    p.end();
    return QIcon(pm);
}

QIcon ClipboardIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3A, 0x18, 0x58), 1.2));
    p.setBrush(QColor(0xA7, 0x7B, 0xD6));
    p.drawRoundedRect(QRectF(5, 4, 22, 26), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 9, 14, 18));
    p.setBrush(QColor(0x5B, 0x2C, 0x83));
    p.drawRoundedRect(QRectF(11, 2, 10, 5), 2, 2);
    p.setPen(QPen(QColor(0x8E, 0x5B, 0xC7), 1.5));
    for (int y : {13, 17, 21})
        p.drawLine(QPointF(11, y), QPointF(21, y));
    p.end();
    return QIcon(pm);
}

