#pragma once
// The appointment sentence that the agenda writes into a message:
//
//   Le mardi 5 mai 2020 à 10:30
//
//   Soit demain (semaine 19)
//
// The distance to the appointment is counted in whole calendar days between
// today and the appointment's date (the time of day plays no part): 0, 1 and 2
// days ahead read "aujourd'hui", "demain", "après demain", more days
// "dans n jours", and from a month on (days x 86 400 000 ms divided by the
// average month of 2 629 800 000 ms, truncated) "dans m mois". A date in the
// past reads "hier", "avant-hier", "il y a n jours" or "il y a m mois".
#include <QDate>
#include <QLocale>
#include <QString>

// The locale whose day and month names the agenda uses: the user's, or French
// when the user's locale names no language (C / POSIX), the interface being
// French.
QLocale AgendaLocale(const QLocale &user = QLocale::system());

// "semaine N" with the ISO 8601 week number of the date.
QString WeekText(const QDate &date);

// The relative day of an appointment on `date` seen from `today`.
QString RelativeDay(const QDate &date, const QDate &today);

// "mardi 5 mai 2020": full day name, day of the month, full month name, year;
// in French the first of a month is «1er» ("vendredi 1er janvier 2027").
QString AppointmentDate(const QDate &date, const QLocale &locale);

// The whole sentence, lines separated by CR LF and ending with one; `hour`
// and `minute` are used as they stand.
QString AppointmentSentence(const QDate &date, const QString &hour, const QString &minute, const QDate &today,
                            const QLocale &locale);

// The labels of the chosen day: the full day name ("mardi"), and the day of
// the month with the short month name ("5 mai").
QString DayNameLabel(const QDate &date, const QLocale &locale);
QString DayMonthLabel(const QDate &date, const QLocale &locale);
