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
    // Blue around the month: the navigation bar and the week numbers; the
    // days themselves stay on white, readable.
    setStyleSheet(QStringLiteral(
        "TJvMonthCalendar { background-color: %1; }"
        "TJvMonthCalendar QWidget#qt_calendar_navigationbar { background-color: %1; }"
        "TJvMonthCalendar QToolButton { color: white; background-color: %1; font-weight: bold; }"
        "TJvMonthCalendar QToolButton::menu-indicator { image: none; }"
        "TJvMonthCalendar QAbstractItemView { background-color: white; selection-background-color: %1;"
        " selection-color: white; }")
                      .arg(BackColor.name()));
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
