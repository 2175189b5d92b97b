// The appointment panel: the sentence, the next slot, the digits, the day
// labels and the panel's start-up state. "Now" is set for every test.
#include "FormFixture.h"

#include "lib/Appointment.h"
#include "lib/Clock.h"
#include "platform/Application.h"
#include "platform/Digits.h"
#include "platform/MonthCalendar.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {

// The clock set for the duration of a test.
struct FixedNow {
    // The clock is overridden for the object's lifetime. The destructor passes a default QDateTime
    // to end the override.
    explicit FixedNow(const QDateTime &now) { SetNowOverride(now); }
    ~FixedNow() { SetNowOverride(QDateTime()); }
};

// Noon on the day before the calendar date in insertAppointment's rows, which therefore read as
// demain.
const QDateTime Noon4May2020(QDate(2020, 5, 4), QTime(12, 0));

// visualItemRect is in viewport coordinates, so callers send the click to the list's viewport.
QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

// The image the widget shows on screen (its backing store, not a fresh render).
QImage onScreen(QWidget *w)
{
    // Events are processed first so that a pending repaint reaches the screen. Grabbing the window
    // shows what was really painted, including pixels left from an earlier value.
    QCoreApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A reference rendering, at the panel's 126 by 59 size, of a fresh widget that has shown no
// earlier value. grab() renders it anew.
QImage digitsImage(quint16 value, int colon)
{
    TJvgDigits d;
    d.setFixedSize(126, 59);
    d.SetColonPosition(colon);
    d.SetValue(value);
    return d.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestAgenda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each _data slot fills a table, and QTest runs the slot of the same name once per row, with
    // QFETCH reading that row's columns.
    void relativeDay_data();
    void relativeDay();
    void weekText_data();
    void weekText();
    void sentenceAndNames();
    void insertAppointment_data();
    void insertAppointment();
    void nextSlot();
    void slotOnDigits_data();
    void slotOnDigits();
    void slotByClicks();
    void slotNotANumber();
    void digitsLeaveNoStaleSegment_data();
    void digitsLeaveNoStaleSegment();
    void digitsLook();
    void calendarClick();
    void startUp_data();
    void startUp();
};

// The rows cover each step of RelativeDay: named days at 0, 1, 2, -1 and -2, counted days up to 30
// either way, then months. 60 days still gives 1 mois and 61 gives 2.
void TestAgenda::relativeDay_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("today") << 0 << QStringLiteral("aujourd'hui");
    QTest::newRow("tomorrow") << 1 << QStringLiteral("demain");
    QTest::newRow("after tomorrow") << 2 << QStringLiteral("après demain");
    QTest::newRow("3 days") << 3 << QStringLiteral("dans 3 jours");
    QTest::newRow("29 days") << 29 << QStringLiteral("dans 29 jours");
    QTest::newRow("30 days") << 30 << QStringLiteral("dans 30 jours");
    QTest::newRow("31 days") << 31 << QStringLiteral("dans 1 mois");
    QTest::newRow("60 days") << 60 << QStringLiteral("dans 1 mois");
    QTest::newRow("61 days") << 61 << QStringLiteral("dans 2 mois");
    QTest::newRow("400 days") << 400 << QStringLiteral("dans 13 mois");
    QTest::newRow("yesterday") << -1 << QStringLiteral("hier");
    QTest::newRow("2 days back") << -2 << QStringLiteral("avant-hier");
    QTest::newRow("3 days back") << -3 << QStringLiteral("il y a 3 jours");
    QTest::newRow("30 days back") << -30 << QStringLiteral("il y a 30 jours");
    QTest::newRow("40 days back") << -40 << QStringLiteral("il y a 1 mois");
    QTest::newRow("61 days back") << -61 << QStringLiteral("il y a 2 mois");
}

// Each offset is checked from three reference days, so counts that cross a month or year end must
// give the same text.
void TestAgenda::relativeDay()
{
    QFETCH(int, offset);
    QFETCH(QString, expected);
    // Across the end of a month and of a year alike.
    for (const QDate today : {QDate(2020, 5, 5), QDate(2020, 12, 20), QDate(2021, 2, 27)})
        QCOMPARE(RelativeDay(today.addDays(offset), today), expected);
}

// ISO week numbers: the first days of January can fall in week 53 of the year before, and the last
// day of December in week 1 of the next year.
void TestAgenda::weekText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5 May 2020") << QDate(2020, 5, 5) << QStringLiteral("semaine 19");
    QTest::newRow("Friday 1 January 2021") << QDate(2021, 1, 1) << QStringLiteral("semaine 53");
    QTest::newRow("Sunday 3 January 2021") << QDate(2021, 1, 3) << QStringLiteral("semaine 53");
    QTest::newRow("Monday 4 January 2021") << QDate(2021, 1, 4) << QStringLiteral("semaine 1");
    QTest::newRow("Tuesday 31 December 2024") << QDate(2024, 12, 31) << QStringLiteral("semaine 1");
}

void TestAgenda::weekText()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(WeekText(date), expected);
}

// AppointmentSentence takes the day, the hour and minute texts, today and a locale. The second
// call shows an empty hour and a non-numeric minute joined as given.
void TestAgenda::sentenceAndNames()
{
    const QDate may5(2020, 5, 5);
    const QLocale french(QLocale::French, QLocale::France);
    QCOMPARE(AppointmentSentence(may5, QStringLiteral("10"), QStringLiteral("30"), QDate(2020, 5, 4), french),
             QStringLiteral("Le mardi 5 mai 2020 à 10:30\r\n\r\nSoit demain (semaine 19)\r\n"));
    // The texts of the lists go in as they stand.
    QCOMPARE(AppointmentSentence(may5, QString(), QStringLiteral("x"), may5, french),
             QStringLiteral("Le mardi 5 mai 2020 à :x\r\n\r\nSoit aujourd'hui (semaine 19)\r\n"));

    // The user's names, French where the locale names no language.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // AgendaLocale keeps a locale that names a language and turns the C locale into French. Day
    // and month names then follow it.
    QCOMPARE(AppointmentDate(may5, AgendaLocale(english)), QStringLiteral("Tuesday 5 May 2020"));
    QCOMPARE(AppointmentDate(may5, AgendaLocale(QLocale::c())), QStringLiteral("mardi 5 mai 2020"));
    // In French, the first of a month is written with the ordinal suffix.
    QCOMPARE(AppointmentDate(QDate(2027, 1, 1), AgendaLocale(french)), QStringLiteral("vendredi 1er janvier 2027"));
    QCOMPARE(AppointmentDate(QDate(2021, 5, 1), english), QStringLiteral("Saturday 1 May 2021"));
    QCOMPARE(DayNameLabel(may5, AgendaLocale(QLocale::c())), QStringLiteral("mardi"));
    QCOMPARE(DayMonthLabel(may5, AgendaLocale(QLocale::c())), QStringLiteral("5 mai"));
    QCOMPARE(DayMonthLabel(may5, english), QStringLiteral("5 May"));
    // This program runs under LC_ALL=C.UTF-8: the system locale gives French.
    QCOMPARE(AppointmentDate(may5, AgendaLocale()), QStringLiteral("mardi 5 mai 2020"));
}

// Each row gives the clock, the calendar, the hour text, the editor's text and selection, and the
// text expected after Button1 with minutes 30. When nothing is selected, the sentence replaces a
// '|' mark wherever the caret is. A selection is replaced instead, and the mark stays.
void TestAgenda::insertAppointment_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("calendar");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");

    // The calendar's own time of day. Other rows vary its date or the clock to show that only
    // whole days count.
    const QDateTime design(QDate(2020, 5, 5), QTime(11, 29, 55));
    const QString may5 = QStringLiteral("Le mardi 5 mai 2020 à 10:30\r\n\r\nSoit demain (semaine 19)\r\n");
    QTest::newRow("mark replaced") << Noon4May2020 << design << "10" << "Rendez-vous : | merci" << 0 << 0
                                   << "Rendez-vous : " + may5 + " merci";
    QTest::newRow("mark at 0 replaced") << Noon4May2020 << design << "10" << "| merci" << 3 << 0
                                        << may5 + " merci";
    QTest::newRow("selection replaced, mark kept") << Noon4May2020 << design << "10" << "A | B XXX" << 6 << 3
                                                   << "A | B " + may5;
    QTest::newRow("inserted at the caret") << Noon4May2020 << design << "10" << "Bonjour" << 3 << 0
                                           << "Bon" + may5 + "jour";
    QTest::newRow("hour 9") << Noon4May2020 << design << "9" << "" << 0 << 0
                            << QStringLiteral("Le mardi 5 mai 2020 à 9:30\r\n\r\nSoit demain (semaine 19)\r\n");
    // At one minute before midnight on the calendar's day, the sentence still says aujourd'hui.
    QTest::newRow("today") << QDateTime(QDate(2020, 5, 5), QTime(23, 59)) << design << "10" << "" << 0 << 0
                           << QStringLiteral("Le mardi 5 mai 2020 à 10:30\r\n\r\nSoit aujourd'hui (semaine 19)\r\n");
    // The calendar's time of day moves nothing to another day or month.
    QTest::newRow("30 days, late on the calendar")
        << QDateTime(QDate(2020, 5, 5), QTime(0, 0, 1)) << QDateTime(QDate(2020, 6, 4), QTime(23, 59, 59)) << "10"
        << "" << 0 << 0 << QStringLiteral("Le jeudi 4 juin 2020 à 10:30\r\n\r\nSoit dans 30 jours (semaine 23)\r\n");
    // A past day is written without complaint, as hier.
    QTest::newRow("yesterday, at design time")
        << QDateTime(QDate(2020, 5, 6), QTime(8, 0)) << design << "10" << "" << 0 << 0
        << QStringLiteral("Le mardi 5 mai 2020 à 10:30\r\n\r\nSoit hier (semaine 19)\r\n");
    // The sentence's week number is the ISO one, which lies in the previous year's week 53 here.
    QTest::newRow("week 53") << QDateTime(QDate(2020, 12, 31), QTime(17, 0))
                             << QDateTime(QDate(2021, 1, 1), QTime(0, 0)) << "10" << "" << 0 << 0
                             << QStringLiteral("Le vendredi 1er janvier 2021 à 10:30\r\n\r\nSoit demain (semaine 53)\r\n");
}

// The agenda is opened through its action before the fields are set, and insertion goes through a
// real click on Button1. No dialog may appear.
void TestAgenda::insertAppointment()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, calendar);
    QFETCH(QString, hour);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);
    FixedNow clock(now);
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    w->JvMonthCalendar1->SetDateTime(calendar);
    w->HEURES->SetText(hour);
    w->MINUTES->SetText(QStringLiteral("30"));
    w->RTF->SetText(text);
    w->RTF->SetSelStart(selStart);
    w->RTF->SetSelLength(selLength);

    QTest::mouseClick(w->Button1, Qt::LeftButton);
    QCOMPARE(w->RTF->Text(), expected);
    QVERIFY(f.dialogs.messages.isEmpty());
}

// At start, the fields hold the texts 09 and 00 with no list item selected (ItemIndex -1). Button3
// then picks the first slot, whose list texts read 9 and 00.
void TestAgenda::nextSlot()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    auto slot = [w] { return w->HEURES->Text() + QLatin1Char('|') + w->MINUTES->Text(); };
    QCOMPARE(slot(), QStringLiteral("09|00"));
    QCOMPARE(w->HEURES->ItemIndex(), -1);

    // Right after start the next slot is the first; the display shows it.
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    QCOMPARE(slot(), QStringLiteral("9|00"));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("9:00"));
    w->RVSuivant->trigger();
    QCOMPARE(slot(), QStringLiteral("9|15"));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("9:15"));

    // The last minute moves to the next hour, the first minute.
    w->MINUTES->SetItemIndex(5);
    w->RVSuivant->trigger();
    QCOMPARE(slot(), QStringLiteral("10|00"));

    // After the last slot comes the first, on the display as well.
    w->HEURES->SetItemIndex(8);
    w->MINUTES->SetItemIndex(5);
    QCOMPARE(slot(), QStringLiteral("18|45"));
    w->RVSuivant->trigger();
    QCOMPARE(slot(), QStringLiteral("9|00"));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("9:00"));
    w->RVSuivant->trigger();
    QCOMPARE(slot(), QStringLiteral("9|15"));
    QVERIFY(f.dialogs.messages.isEmpty());

    // The next appointment uses the new slot.
    FixedNow clock(Noon4May2020);
    w->RTF->SetText(QString());
    w->RV->trigger();
    QVERIFY(w->RTF->Text().startsWith(QStringLiteral("Le mardi 5 mai 2020 à 9:15\r\n")));
}

// The display drops the hour's leading zero. With hour 0, only the minutes' value remains, shown
// as 5.
void TestAgenda::slotOnDigits_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("shown");
    QTest::newRow("10:30") << "10" << "30" << "10:30";
    QTest::newRow("9:00") << "9" << "00" << "9:00";
    QTest::newRow("09 and 00") << "09" << "00" << "9:00";
    QTest::newRow("12:45") << "12" << "45" << "12:45";
    QTest::newRow("0 and 05") << "0" << "05" << "5";
}

// The window is not shown, and AfficheDigits reads the two fields directly.
void TestAgenda::slotOnDigits()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, shown);
    FormFixture f;
    TForm1 *w = f.start(false);
    w->HEURES->SetText(hour);
    w->MINUTES->SetText(minute);
    w->AfficheDigits();
    QCOMPARE(w->JvgDigits1->DisplayText(), shown);
}

// Clicking an hour row updates the digits and moves focus to the minute box. Down in the hour's
// edit field moves on to the next hour.
void TestAgenda::slotByClicks()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    QTest::mouseClick(w->HEURES->List()->viewport(), Qt::LeftButton, {}, rowCentre(w->HEURES->List(), 1));
    QCOMPARE(w->HEURES->Text(), QStringLiteral("10"));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("10:00"));
    QCOMPARE(TJvComboBox::FromFocusWidget(QApplication::focusWidget()), w->MINUTES);

    QTest::mouseClick(w->MINUTES->List()->viewport(), Qt::LeftButton, {}, rowCentre(w->MINUTES->List(), 3));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("10:30"));
    // The keyboard selects too: Down in the hour's text field.
    w->HEURES->Edit()->setFocus();
    QTest::keyClick(w->HEURES->Edit(), Qt::Key_Down);
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("11:30"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// With an hour text that is not a number, the minute click raises an error dialog about the joined
// text. The digits then show 18:40, not the typed slot.
void TestAgenda::slotNotANumber()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    w->HEURES->SetText(QStringLiteral("9h"));
    QTest::mouseClick(w->MINUTES->List()->viewport(), Qt::LeftButton, {}, rowCentre(w->MINUTES->List(), 0));
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("''9h00'' n'est pas une valeur entière valide.")});
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtError);
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("18:40"));
    // The insertion uses the texts unchecked.
    w->RTF->SetText(QString());
    w->RV->trigger();
    QVERIFY(w->RTF->Text().contains(QStringLiteral(" à 9h:00\r\n")));
}

// Pairs of value and colon position, chosen so that segments lit for the first value are dark in
// the second.
void TestAgenda::digitsLeaveNoStaleSegment_data()
{
    QTest::addColumn<int>("fromValue");
    QTest::addColumn<int>("fromColon");
    QTest::addColumn<int>("toValue");
    QTest::addColumn<int>("toColon");
    QTest::newRow("10:30 to 9:00") << 1030 << 3 << 900 << 2;
    QTest::newRow("9:00 to 10:30") << 900 << 2 << 1030 << 3;
    // The same value, with only the colon moved one place.
    QTest::newRow("18:40 to 1:840") << 1840 << 3 << 1840 << 2;
    QTest::newRow("18:40 to 18:41") << 1840 << 3 << 1841 << 3;
    // The largest quint16 value, down to a single digit.
    QTest::newRow("65535 to 5") << 65535 << 3 << 5 << 2;
}

// QTRY_VERIFY first waits for the screen to change, so that the final comparison with a fresh
// rendering does not see the old frame.
void TestAgenda::digitsLeaveNoStaleSegment()
{
    QFETCH(int, fromValue);
    QFETCH(int, fromColon);
    QFETCH(int, toValue);
    QFETCH(int, toColon);
    TJvgDigits d;
    d.setFixedSize(126, 59);
    d.SetColonPosition(fromColon);
    d.SetValue(quint16(fromValue));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QImage before = onScreen(&d);
    QCOMPARE(before, digitsImage(quint16(fromValue), fromColon));

    d.SetColonPosition(toColon);
    d.SetValue(quint16(toValue));
    QTRY_VERIFY(onScreen(&d) != before);
    QCOMPARE(onScreen(&d), digitsImage(quint16(toValue), toColon));
}

// Finds the bounding box of all pixels in the pen colour. Its height must be DigitHeight or up to
// 4 pixels less, and its width between three and four digit widths.
void TestAgenda::digitsLook()
{
    const QImage img = digitsImage(900, 2);
    QCOMPARE(img.size(), QSize(126, 59));
    // The gradient: (128, 128, 255) at the top, white at the bottom.
    QCOMPARE(img.pixelColor(0, 0), TJvgDigits::GradientFrom);
    QCOMPARE(img.pixelColor(0, 58), TJvgDigits::GradientTo);
    // The segments: navy, 3 pixels thick, inside one 32-pixel-high row.
    int top = 59, bottom = -1, left = 126, right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == TJvgDigits::PenColor) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(bottom >= 0);
    QVERIFY(bottom - top + 1 <= TJvgDigits::DigitHeight);
    QVERIFY(bottom - top + 1 >= TJvgDigits::DigitHeight - 4);
    // «9:00»: three digits and a colon, narrower than four digits.
    QVERIFY(right - left + 1 < 4 * TJvgDigits::DigitWidth);
    QVERIFY(right - left + 1 > 3 * TJvgDigits::DigitWidth);
    // The top bar of the «9», measured down its middle: the pen's width.
    int thickness = 0;
    // Column left + 8 crosses the leftmost digit's top bar. Counting stops at the first pixel not
    // in the pen colour.
    for (int y = top; y <= bottom && img.pixelColor(left + 8, y) == TJvgDigits::PenColor; ++y)
        ++thickness;
    QCOMPARE(thickness, TJvgDigits::PenWidth);
    QVERIFY(digitsImage(1840, 3) != digitsImage(1840, 2)); // the colon moves
}

// The calendar's internal table view holds day names in row 0 and week numbers in column 0, so the
// search for the cell reading 20 starts at row 1, column 1.
void TestAgenda::calendarClick()
{
    FixedNow clock(Noon4May2020);
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    QCOMPARE(w->JvMonthCalendar1->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(w->JvMonthCalendar1->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    auto *view = w->JvMonthCalendar1->findChild<QTableView *>();
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    QModelIndex twentieth;
    for (int r = 1; r < view->model()->rowCount() && !twentieth.isValid(); ++r)
        for (int c = 1; c < view->model()->columnCount(); ++c)
            if (view->model()->index(r, c).data().toString() == QLatin1String("20"))
                twentieth = view->model()->index(r, c);
    QVERIFY(twentieth.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(twentieth).center());

    // The click changes only the date. The time of day stays the calendar's starting time.
    QCOMPARE(w->JvMonthCalendar1->DateTime(), QDateTime(QDate(2020, 5, 20), QTime(11, 29, 55)));
    QCOMPARE(w->lbl_jour->text(), QStringLiteral("mercredi"));
    QCOMPARE(w->lbl_jour2->text(), QStringLiteral("20 mai"));
    QCOMPARE(TJvComboBox::FromFocusWidget(QApplication::focusWidget()), w->HEURES);
    // The calendar speaks the sentence's language: French day headers.
    QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("lun."));

    // A day moved with the keyboard moves the labels too.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(w->JvMonthCalendar1->DateTime().date(), QDate(2020, 5, 21));
    QCOMPARE(w->lbl_jour->text(), QStringLiteral("jeudi"));
    QCOMPARE(w->lbl_jour2->text(), QStringLiteral("21 mai"));
    // Clicking the same cell again brings the date back before the slot is picked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(twentieth).center());

    // A slot picked with the mouse, then "Insérer".
    QTest::mouseClick(w->HEURES->List()->viewport(), Qt::LeftButton, {}, rowCentre(w->HEURES->List(), 1));
    QTest::mouseClick(w->MINUTES->List()->viewport(), Qt::LeftButton, {}, rowCentre(w->MINUTES->List(), 3));
    w->RTF->SetText(QString());
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    // 16 days after the fixed clock's day, in ISO week 21.
    QCOMPARE(w->RTF->Text(), QStringLiteral("Le mercredi 20 mai 2020 à 10:30\r\n\r\nSoit dans 16 jours (semaine 21)\r\n"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// With a message file present, the calendar takes the clock's date but keeps its own time of day,
// and the digits show the clock's hour and minute. With no message file, the panel keeps its start
// values and the labels show "...".
void TestAgenda::startUp_data()
{
    QTest::addColumn<bool>("withMessage");
    QTest::addColumn<QDateTime>("calendar");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("dayMonth");
    QTest::newRow("a message") << true << QDateTime(QDate(2021, 1, 1), QTime(11, 29, 55)) << "9:05" << "vendredi"
                               << "1 janv.";
    QTest::newRow("no message") << false << QDateTime(QDate(2020, 5, 5), QTime(11, 29, 55)) << "18:40" << "..."
                                << "...";
}

// Both rows expect the hour and minute fields to hold typed text with no list item selected.
void TestAgenda::startUp()
{
    QFETCH(bool, withMessage);
    FixedNow clock(QDateTime(QDate(2021, 1, 1), QTime(9, 5, 42)));
    FormFixture f;
    if (withMessage)
        f.message(QStringLiteral("Rendez-vous.rtf"));
    TForm1 *w = f.start();
    QFETCH(QDateTime, calendar);
    QFETCH(QString, digits);
    QFETCH(QString, day);
    QFETCH(QString, dayMonth);
    QCOMPARE(w->JvMonthCalendar1->DateTime(), calendar);
    QCOMPARE(w->JvgDigits1->DisplayText(), digits);
    QCOMPARE(w->lbl_jour->text(), day);
    QCOMPARE(w->lbl_jour2->text(), dayMonth);
    QCOMPARE(w->HEURES->Text(), QStringLiteral("09"));
    QCOMPARE(w->MINUTES->Text(), QStringLiteral("00"));
    QCOMPARE(w->HEURES->ItemIndex(), -1);
    QCOMPARE(w->MINUTES->ItemIndex(), -1);
    QVERIFY(f.dialogs.messages.isEmpty());
}

int main(int argc, char **argv)
{
    // Day and month names follow the system locale; with none named, French.
    qputenv("LC_ALL", "C.UTF-8");
    // Built after LC_ALL is set, so the program starts under C.UTF-8, which sentenceAndNames
    // relies on for its system-locale case.
    TApplication app(argc, argv);
    TestAgenda test;
    // qExec runs every private slot of TestAgenda, each data-driven one once per row.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agenda.moc"
