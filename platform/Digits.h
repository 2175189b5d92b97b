#pragma once
// A seven-segment display of a whole number, as a clock face shows a time:
// the number is written in decimal without leading zeros, in digits 20 x 32
// drawn with a 3-pixel pen, over a vertical gradient. A colon (two dots) stands
// just before the character at the colon position (counted from 1), drawn only
// when the number has at least that many characters: 1840 with the colon at 3
// reads «18:40», 900 with the colon at 2 «9:00».
//
// Setting the value or the colon position repaints the display only when it
// changes. Every paint starts from the background, so a shorter number or a
// moved colon never leaves a segment of the previous one behind.
#include <QColor>
#include <QWidget>

class TJvgDigits : public QWidget {
    Q_OBJECT
public:
    explicit TJvgDigits(QWidget *parent = nullptr);

    quint16 Value() const { return m_value; }
    void SetValue(quint16 value);
    int ColonPosition() const { return m_colon; }
    void SetColonPosition(int position);

    // What the display shows, as text: "18:40".
    QString DisplayText() const;

    static constexpr int DigitWidth = 20;
    static constexpr int DigitHeight = 32;
    static constexpr int PenWidth = 3;
    static const QColor PenColor;      // navy
    static const QColor GradientFrom;  // (128, 128, 255), at the top
    static const QColor GradientTo;    // white, at the bottom

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void drawDigit(class QPainter &p, int x, int y, int digit) const;
    void drawColon(class QPainter &p, int x, int y) const;
    int textWidth() const;

    quint16 m_value = 0;
    int m_colon = 0;
};
