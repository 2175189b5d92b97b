#pragma once
// A month calendar holding a date and a time of day. Weeks begin on Monday
// and carry their ISO 8601 numbers; the calendar's background is blue.
//
// The program sets the date with SetDate, which keeps the time of day the
// calendar holds; a click on a day moves the date there and emits OnClick.
#include <QCalendarWidget>
#include <QDateTime>

class TJvMonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TJvMonthCalendar(QWidget *parent = nullptr);

    QDateTime DateTime() const { return QDateTime(selectedDate(), m_time); }
    void SetDateTime(const QDateTime &value);
    void SetDate(const QDate &date); // the time of day stays

    static const QColor BackColor;

Q_SIGNALS:
    void OnClick();

private:
    QTime m_time;
};
