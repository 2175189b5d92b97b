#include "platform/Digits.h"

#include "platform/Accessible.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int Gap = 4;        // between two characters
constexpr int ColonWidth = 7; // the colon's own cell

// Segments a to g of each digit, one bit each (a = bit 0).
constexpr quint8 Segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

} // namespace

const QColor TJvgDigits::PenColor = QColor(0, 0, 128);
const QColor TJvgDigits::GradientFrom = QColor(128, 128, 255);
const QColor TJvgDigits::GradientTo = QColor(255, 255, 255);

TJvgDigits::TJvgDigits(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the gradient covers every pixel
    // Read as the text it shows.
    SetAccessibleRole(this, QAccessible::StaticText);
    setAccessibleName(DisplayText());
}

void TJvgDigits::SetValue(quint16 value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleName(DisplayText());
    update();
}

void TJvgDigits::SetColonPosition(int position)
{
    if (position == m_colon)
        return;
    m_colon = position;
    setAccessibleName(DisplayText());
    update();
}

QString TJvgDigits::DisplayText() const
{
    QString text = QString::number(m_value);
    if (m_colon >= 1 && text.size() >= m_colon)
        text.insert(m_colon - 1, QLatin1Char(':'));
    return text;
}

int TJvgDigits::textWidth() const
{
    const QString text = DisplayText();
    int width = 0;
    for (const QChar c : text)
        width += (c == QLatin1Char(':') ? ColonWidth : DigitWidth) + Gap;
    return qMax(0, width - Gap);
}

QSize TJvgDigits::sizeHint() const
{
    return QSize(126, 59);
}

void TJvgDigits::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0.5, 0, height() - 0.5);
    g.setColorAt(0, GradientFrom);
    g.setColorAt(1, GradientTo);
    p.fillRect(rect(), g);

    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(PenColor, PenWidth, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(PenColor);
    int x = (width() - textWidth()) / 2;
    const int y = (height() - DigitHeight) / 2;
    for (const QChar c : DisplayText()) {
        if (c == QLatin1Char(':')) {
            drawColon(p, x, y);
            x += ColonWidth + Gap;
        } else {
            drawDigit(p, x, y, c.digitValue());
            x += DigitWidth + Gap;
        }
    }
}

void TJvgDigits::drawDigit(QPainter &p, int x, int y, int digit) const
{
    if (digit < 0 || digit > 9)
        return;
    // The segments' centre lines, inside the 20 x 32 cell with room for the
    // pen, and a small gap where two segments meet.
    const int l = x + 2, r = x + DigitWidth - 3;
    const int t = y + 2, m = y + DigitHeight / 2, b = y + DigitHeight - 3;
    const int s = 2;
    const QLine lines[7] = {
        QLine(l + s, t, r - s, t), // a: top
        QLine(r, t + s, r, m - s), // b: top right
        QLine(r, m + s, r, b - s), // c: bottom right
        QLine(l + s, b, r - s, b), // d: bottom
        QLine(l, m + s, l, b - s), // e: bottom left
        QLine(l, t + s, l, m - s), // f: top left
        QLine(l + s, m, r - s, m), // g: middle
    };
    for (int i = 0; i < 7; ++i)
        if (Segments[digit] & (1 << i))
            p.drawLine(lines[i]);
}

void TJvgDigits::drawColon(QPainter &p, int x, int y) const
{
    p.setPen(Qt::NoPen);
    const int cx = x + (ColonWidth - PenWidth) / 2;
    p.drawRect(cx, y + DigitHeight / 3 - 1, PenWidth, PenWidth);
    p.drawRect(cx, y + 2 * DigitHeight / 3 - 1, PenWidth, PenWidth);
    p.setPen(QPen(PenColor, PenWidth, Qt::SolidLine, Qt::FlatCap));
}
