/*
 * Builds the French text of an appointment: the date written in a locale (with «1er» on a month's
 * first day), the day relative to today, and the week number. AppointmentSentence joins these with
 * CRLF line breaks, and AgendaLocale falls back to French (France) when the user's locale has no
 * language.
 */
#include "lib/Appointment.h"

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 MsPerMonth = 2629800000; // 30.4375 days, the average month

} // namespace

QLocale AgendaLocale(const QLocale &user)
{
    if (user.language() == QLocale::C || user.language() == QLocale::AnyLanguage)
        return QLocale(QLocale::French, QLocale::France);
    return user;
}

QString WeekText(const QDate &date)
{
    // QDate::weekNumber gives the ISO 8601 week, so early January can fall in week 52 or 53.
    return QStringLiteral("semaine %1").arg(date.weekNumber());
}

QString RelativeDay(const QDate &date, const QDate &today)
{
    const qint64 signedDays = today.daysTo(date);
    const qint64 days = qAbs(signedDays);
    // Whole average months, truncated: 30 days gives 2,592,000,000 / 2,629,800,000 = 0, so "dans
    // 30 jours"; 31 days gives 1, so "dans 1 mois".
    const qint64 months = days * MsPerDay / MsPerMonth;
    if (signedDays >= 0) {
        if (months > 0)
            return QStringLiteral("dans %1 mois").arg(months);
        switch (days) {
        case 0:
            return QStringLiteral("aujourd'hui");
        case 1:
            return QStringLiteral("demain");
        case 2:
            return QStringLiteral("après demain");
        default:
            return QStringLiteral("dans %1 jours").arg(days);
        }
    }
    // Past dates only; days is at least 1 here, since zero days is "aujourd'hui" above.
    if (months > 0)
        return QStringLiteral("il y a %1 mois").arg(months);
    switch (days) {
    case 1:
        return QStringLiteral("hier");
    case 2:
        return QStringLiteral("avant-hier");
    default:
        return QStringLiteral("il y a %1 jours").arg(days);
    }
}

QString AppointmentDate(const QDate &date, const QLocale &locale)
{
    // In French the first day of a month is written «1er».
    if (date.day() == 1 && locale.language() == QLocale::French)
        return locale.toString(date, QStringLiteral("dddd '1er' MMMM yyyy"));
    return locale.toString(date, QStringLiteral("dddd d MMMM yyyy"));
}

QString AppointmentSentence(const QDate &date, const QString &hour, const QString &minute, const QDate &today,
                            const QLocale &locale)
{
    return QStringLiteral("Le ") + AppointmentDate(date, locale) + QStringLiteral(" à ") + hour
        + QLatin1Char(':') + minute + QStringLiteral("\r\n\r\nSoit ") + RelativeDay(date, today)
        + QStringLiteral(" (") + WeekText(date) + QStringLiteral(")\r\n");
}

QString DayNameLabel(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QStringLiteral("dddd"));
}

QString DayMonthLabel(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QStringLiteral("d MMM"));
}
