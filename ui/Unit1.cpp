#include "ui/Unit1.h"

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Causelin ***{:- 1.0.12"));
    resize(741, 506);
}
