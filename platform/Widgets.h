#pragma once
// Small widgets of the window: the caption panel, the indicator lamp, the
// framed label and the lists and buttons of a particular look.
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QWidget>

#include "platform/Digits.h" // TJvgDigits, the seven-segment display

class QToolButton;
class QVBoxLayout;

// A panel with a caption bar at the top, optionally with a close button.
class TCaptionPanel : public QFrame {
    Q_OBJECT
public:
    TCaptionPanel(const QString &caption, bool closeButton, QWidget *parent = nullptr);
    QWidget *Body() const { return m_body; }
    QToolButton *CloseButton() const { return m_close; }
    QString Caption() const;
Q_SIGNALS:
    void ButtonClick();

private:
    QLabel *m_caption;
    QToolButton *m_close = nullptr;
    QWidget *m_body;
};

// An indicator lamp: green when on, red when off; its accessible name and
// its tooltip say the same in words ("Message copié", "Message non copié").
class TJvLED : public QWidget {
    Q_OBJECT
public:
    explicit TJvLED(QWidget *parent = nullptr);
    bool Status() const { return m_on; }
    void SetStatus(bool on);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void showStatusAsText();
    bool m_on = false;
};

// A label in a rounded blue frame (radius 3) that casts a shadow 3 pixels to
// the right and below; the text is centred in the frame.
class TFramedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TFramedLabel(const QString &text, QWidget *parent = nullptr);
    static constexpr int Shadow = 3;
    static constexpr int Radius = 3;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A list shown in a fixed number of visible columns: entries fill the first
// column top to bottom, then the next; more columns scroll sideways.
class TColumnListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TColumnListBox(int columns, QWidget *parent = nullptr);

Q_SIGNALS:
    // A click on an entry, or another entry selected with the keyboard.
    void OnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_columns;
};

// A push button whose caption wraps onto several lines when the button is
// narrow, so that it always shows whole. An icon stands at the left, 11
// pixels from the edge, the caption beside it; without one the caption is
// centred.
class TWrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit TWrapButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The program's own icon, drawn at 32 x 32.
QIcon CauselinIcon();

// The copy button's icon: a clipboard holding a page.
QIcon ClipboardIcon();

// Icons of the formatting commands: "bold", "italic", "underline",
// "strike", "bullets", "left", "center", "right".
QIcon FormatIcon(const QString &glyph);

