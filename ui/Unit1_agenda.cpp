// The appointment panel: a day on the calendar, a time slot from the hour and
// minute lists, the slot on the digits, and the appointment sentence written
// into the message.
#include "ui/Unit1.h"

#include "lib/Appointment.h"
#include "lib/Clock.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Digits.h"
#include "platform/MonthCalendar.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QLabel>

namespace {

// A time written "hhmm" and read as a number shows as a time: the colon
// stands before the third digit from 1000 on («10:30»), before the second
// below («9:00»).
void showTime(TJvgDigits &digits, quint16 hhmm)
{
    digits.SetColonPosition(hhmm >= 1000 ? 3 : 2);
    digits.SetValue(hhmm);
}

// The chosen day on its two labels: «mardi», «5 mai».
void showDay(QLabel &dayName, QLabel &dayMonth, const QDate &day)
{
    const QLocale locale = AgendaLocale();
    dayName.setText(DayNameLabel(day, locale));
    dayMonth.setText(DayMonthLabel(day, locale));
}

} // namespace

void TForm1::connectAgenda()
{
    connect(HEURES, &TJvComboBox::OnClick, this, [this] { RunGuarded([this] { HEURESCValidate(); }); });
    connect(MINUTES, &TJvComboBox::OnClick, this, [this] { RunGuarded([this] { AfficheDigits(); }); });
    connect(JvMonthCalendar1, &TJvMonthCalendar::OnClick, this,
            [this] { RunGuarded([this] { JvMonthCalendar1Click(); }); });
    // The day labels follow every change of the date, by keyboard as well.
    connect(JvMonthCalendar1, &QCalendarWidget::selectionChanged, this,
            [this] { showDay(*lbl_jour, *lbl_jour2, JvMonthCalendar1->DateTime().date()); });
    // The calendar speaks the language of the sentence.
    JvMonthCalendar1->setLocale(AgendaLocale());
}

void TForm1::AfficheDigits()
{
    // A text that is not a number fails here, before the display changes.
    const quint16 hhmm = quint16(StrToInt(HEURES->Text() + MINUTES->Text()));
    showTime(*JvgDigits1, hhmm);
}

void TForm1::HEURESCValidate()
{
    AfficheDigits();
    // The simple-style lists are always open: the focus is all it takes to
    // go on with the minutes.
    MINUTES->setFocus(Qt::OtherFocusReason);
}

void TForm1::JvMonthCalendar1Click()
{
    HEURES->setFocus(Qt::OtherFocusReason);
    showDay(*lbl_jour, *lbl_jour2, JvMonthCalendar1->DateTime().date());
}

void TForm1::InitAgendaToNow()
{
    // An agenda not made yet shows this moment when it is.
    if (!OptionalPanels.IsMade())
        m_agendaTime = Now();
    else
        showAgendaAt(Now());
}

void TForm1::showAgendaAt(const QDateTime &time)
{
    JvMonthCalendar1->SetDate(time.date());
    showTime(*JvgDigits1, quint16(time.time().toString(QStringLiteral("HHmm")).toInt()));
    showDay(*lbl_jour, *lbl_jour2, JvMonthCalendar1->DateTime().date());
}

void TForm1::RVSuivantExecute()
{
    if (HEURES->ItemCount() == 0 || MINUTES->ItemCount() == 0)
        return;
    if (HEURES->ItemIndex() < 0 || MINUTES->ItemIndex() < 0) {
        // No slot chosen yet: the next one is the first.
        HEURES->SetItemIndex(0);
        MINUTES->SetItemIndex(0);
    } else if (MINUTES->ItemIndex() < MINUTES->ItemCount() - 1) {
        MINUTES->SetItemIndex(MINUTES->ItemIndex() + 1);
    } else {
        // The last minute goes on to the next hour; after the last slot
        // comes the first one again.
        HEURES->SetItemIndex((HEURES->ItemIndex() + 1) % HEURES->ItemCount());
        MINUTES->SetItemIndex(0);
    }
    AfficheDigits();
}

void TForm1::RVExecute()
{
    const QString sentence = AppointmentSentence(JvMonthCalendar1->DateTime().date(), HEURES->Text(),
                                                 MINUTES->Text(), Now().date(), AgendaLocale());
    if (RTF->SelText().isEmpty())
        PointeInsertionExecute();
    RTF->SetSelText(sentence);
}
