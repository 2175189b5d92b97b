// What a screen reader says of each control of the window: a name, and
// where it helps a description of what the control does. Buttons and menu
// items are named by their captions; the others are named here.
#include "ui/Unit1.h"

#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/WebView.h"
#include "platform/Widgets.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Sets the name, and the description only when one is given. An empty description leaves any
// description the widget already had, so calling this again without one never erases it.
void name(QWidget *widget, const QString &name, const QString &description = QString())
{
    // findChild and handle lookups can return null. A missing widget is then left unnamed rather
    // than dereferenced.
    if (!widget)
        return;
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

// A combo box of edit line and list: the box, its edit line, its list and
// its arrow each have the name a screen reader gives when it reaches them.
void nameCombo(TJvComboBox *combo, const QString &box, const QString &list, const QString &description)
{
    // The box and its edit line get the same name and description, so a screen reader says the
    // same thing whether focus lands on the box or on the line inside it.
    name(combo, box, description);
    name(combo->Edit(), box, description);
    // The list gets only its own name and no description.
    name(combo->List(), list);
    // Only a direct child tool button counts as the arrow, and the first one found is used. With
    // none, no arrow is named.
    if (auto *arrow = combo->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        name(arrow, QStringLiteral("Ouvrir la liste : ") + list);
}

// The toolkit's own button that shows what a bar has no room for.
void nameExtension(QWidget *bar, const QString &text)
{
    // The match is by the ending of the object name, not by type. Other tool buttons that are
    // direct children keep their names. With no match, nothing is named.
    for (QToolButton *button : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->objectName().endsWith(QLatin1String("_ext_button")))
            name(button, text);
    }
}

} // namespace

// Names only controls that exist from the start. The agenda and the phrase lists are named by
// nameOptionalPanels once makeOptionalPanels has built them.
void TForm1::nameControls()
{
    name(menuBar(), QStringLiteral("Menu principal"));
    nameExtension(menuBar(), QStringLiteral("Autres menus"));
    name(Popup_files, QStringLiteral("Menu de la liste des messages"));
    name(PopupRTF, QStringLiteral("Menu du message"));
    name(Popup_Numeros, QStringLiteral("Menu des numéros"));
    name(PopupCombo, QStringLiteral("Menu des listes de phrases"));
    name(Popup_LISTE, QStringLiteral("Menu des messages récents"));

    // The file panel.
    name(ListBox1, QStringLiteral("Messages récents"),
         QStringLiteral("Les derniers messages ouverts : choisir un nom ouvre ce message"));
    name(JvListBox1, QStringLiteral("Numéros des messages"),
         QStringLiteral("Le numéro de chaque message de la liste : double clic ou Ctrl+Maj+I insère son texte "
                        "dans le message en cours, le menu propose de l'ajouter à la fin"));
    name(JvFileListBox1, QStringLiteral("Messages"),
         QStringLiteral("Les modèles de messages : choisir un message l'ouvre dans l'éditeur"));
    // In a QSplitter, handle 0 is never shown. Handle 1 is the bar between the file panel (widget
    // 0) and the editor side (widget 1).
    name(Splitter1->handle(1), QStringLiteral("Séparateur du panneau des messages"),
         QStringLiteral("Faire glisser pour changer la largeur du panneau des messages"));

    // The editor area.
    name(JvToolBar1, QStringLiteral("Mise en forme"));
    // The extension button is the bar's overflow button for formatting actions that do not fit in
    // its width.
    nameExtension(JvToolBar1, QStringLiteral("Autres boutons de mise en forme"));
    nameCombo(combosize, QStringLiteral("Taille des caractères"), QStringLiteral("Tailles"),
              QStringLiteral("La taille du texte de l'éditeur, en points"));
    name(RTF, QStringLiteral("Message"),
         QStringLiteral("Le message en cours : Échap commence un nouveau message, Ctrl+Z rend le précédent"));
    name(WebBrowser1, QStringLiteral("Message au format courriel"),
         QStringLiteral("Ce que Copier met dans le presse-papiers"));
    name(RTF_TEMP, QStringLiteral("Message à insérer"));
    name(Memo1, QStringLiteral("Texte du courriel"));
    name(btn_Copie, QStringLiteral("Copier"), QStringLiteral("Copier le message dans le presse-papiers, "
                                                             "prêt à coller dans le courriel (Ctrl+Maj+C)"));

    name(StatusBar1, QStringLiteral("Barre d'état"));
    SetCurrentFile(QString()); // no message yet: the empty bar is named too
}

// Dereferences panel_cal, JvMonthCalendar1 and each Liste[i] without checks, so it must run after
// buildAgenda and buildPhraseLists. makeOptionalPanels calls it last for that reason.
void TForm1::nameOptionalPanels()
{
    // The agenda.
    name(panel_cal, QStringLiteral("Agenda"));
    // A caption panel built without a close button has nothing to name here.
    if (panel_cal->CloseButton())
        name(panel_cal->CloseButton(), QStringLiteral("Fermer l'agenda"));
    name(JvMonthCalendar1, QStringLiteral("Calendrier"), QStringLiteral("Le jour du rendez-vous"));
    // These are children of the calendar found by object name, searched recursively. When one is
    // not found, name() gets null and the part stays unnamed.
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview")),
         QStringLiteral("Jours du mois"), QStringLiteral("Le jour du rendez-vous : les flèches changent de jour"));
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_prevmonth")),
         QStringLiteral("Mois précédent"));
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth")),
         QStringLiteral("Mois suivant"));
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_monthbutton")),
         QStringLiteral("Mois"), QStringLiteral("Choisir le mois"));
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_yearbutton")),
         QStringLiteral("Année"), QStringLiteral("Changer l'année"));
    // The year edit and the year button share one name, so the year is announced the same way
    // whether it is being shown or typed.
    name(JvMonthCalendar1->findChild<QWidget *>(QStringLiteral("qt_calendar_yearedit")), QStringLiteral("Année"));
    name(JvCaptionPanel1, QStringLiteral("Heure du Rendez-vous"));
    nameCombo(HEURES, QStringLiteral("Heure du rendez-vous"), QStringLiteral("Heures"),
              QStringLiteral("Choisir une heure passe aux minutes"));
    nameCombo(MINUTES, QStringLiteral("Minutes du rendez-vous"), QStringLiteral("Minutes"), QString());
    // The day labels read as their text ("mardi", "5 mai").
    lbl_jour->setAccessibleDescription(QStringLiteral("Le jour de la semaine du rendez-vous"));
    // Only the description is set here. The label's own text, updated by showDay, serves as its
    // name.
    lbl_jour2->setAccessibleDescription(QStringLiteral("La date du rendez-vous"));
    JvgDigits1->setAccessibleDescription(QStringLiteral("L'heure du rendez-vous"));
    // These buttons take their captions from the RV, BTN_COPY and RVSuivant actions in
    // buildAgenda. The caption serves as the name, so only a description is added.
    Button1->setAccessibleDescription(QStringLiteral("Écrire le rendez-vous dans le message"));
    Button4->setAccessibleDescription(QStringLiteral("Copier le message dans le presse-papiers"));
    Button3->setAccessibleDescription(QStringLiteral("Passer à l'heure suivante de la liste"));

    // The phrase lists.
    name(PANEL_LISTES, QStringLiteral("Listes de phrases"));
    // Liste[0] to Liste[5] are named "Phrases 1" to "Phrases 6" from i + 1. For example, i = 2
    // gives "Phrases 3" and "Phrases de la liste 3".
    for (int i = 0; i < 6; ++i) {
        const QString n = QString::number(i + 1);
        nameCombo(Liste[i], QStringLiteral("Phrases %1").arg(n), QStringLiteral("Phrases de la liste %1").arg(n),
                  QStringLiteral("Une phrase tapée ici est ajoutée à la liste quand on la quitte ; "
                                 "le menu l'insère dans le message"));
    }
}
