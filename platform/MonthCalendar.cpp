#include "platform/MonthCalendar.h"

#include <QTextCharFormat>
#include <QToolButton>

const QColor TJvMonthCalendar::BackColor = QColor(0, 0, 255);

TJvMonthCalendar::TJvMonthCalendar(QWidget *parent)
    : QCalendarWidget(parent)
    , m_time(0, 0)
{
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    setGridVisible(false);
    // Blue around the month (the navigation bar, the week numbers), the days
    // on white: the window's style sheet draws it (a style sheet of the
    // calendar's own would restyle all its parts apart from the window's).
    QTextCharFormat header;
    header.setBackground(BackColor);
    header.setForeground(Qt::white);
    header.setFontWeight(QFont::Normal);
    header.setFontPointSize(7);
    setHeaderTextFormat(header);
    // No colour of its own for the week-end: it would override the header's
    // white on blue.
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        setWeekdayTextFormat(day, QTextCharFormat());
    connect(this, &QCalendarWidget::clicked, this, [this](const QDate &) { Q_EMIT OnClick(); });
}

void TJvMonthCalendar::SetDateTime(const QDateTime &value)
{
    m_time = value.time();
    setSelectedDate(value.date());
}

void TJvMonthCalendar::SetDate(const QDate &date)
{
    setSelectedDate(date);
}
