// Building the main window's regions: the file panel, the editor area, the
// agenda and the phrase lists, at their design sizes.
#include "ui/Unit1.h"

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Digits.h"
#include "platform/FileListBox.h"
#include "platform/MonthCalendar.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/TrayIcon.h"
#include "platform/WebView.h"
#include "platform/Widgets.h"
#include "ui/MessageEditors.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the size in pixels, not points, so the text keeps the same pixel height on any screen
// density.
QFont tahomaPixels(int pixels, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A plain container with an object name. The name is what lets the widget be found or styled by
// name.
QWidget *panel(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Zero margins and zero spacing. It returns the same layout so creation and set-up fit in one
// expression.
QBoxLayout *tight(QBoxLayout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Builds the fixed regions. The order is the splitter, the file panel, the editor side, the slots
// kept for the optional panels, the held design lists, the status bar and the tray icon. The
// agenda and phrase lists are only made later by makeOptionalPanels.
void TForm1::buildRegions()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *outer = tight(new QVBoxLayout(central));

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    // Neither side can be dragged down to zero width.
    Splitter1->setChildrenCollapsible(false);
    outer->addWidget(Splitter1, 1);

    // Each region is made in its final parent: moving a built region to
    // another parent would restyle every control in it.
    buildFilePanel(Splitter1);
    Splitter1->addWidget(PANEL_FILES);

    auto *rest = new QWidget(Splitter1);
    // The editor side gives way first: a narrow window (Mini mode) clips it and
    // keeps the file panel whole.
    rest->setMinimumWidth(1);
    auto *restLayout = tight(new QHBoxLayout(rest));
    buildEditorArea(rest);
    restLayout->addWidget(Panel1, 1);
    m_agendaLayout = restLayout; // the agenda goes beside the editor area
    Splitter1->addWidget(rest);
    // On a window resize only the editor side grows or shrinks. The file panel keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The file panel starts 169 pixels wide.
    SetFilePanelWidth(169);
    // Records the width the user drags the file panel to. value(0) gives 0 if the splitter has no
    // sizes.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_filePanelWidth = Splitter1->sizes().value(0); });

    m_phraseListsLayout = outer; // the phrase lists go below the splitter
    // Must come before any takeHeldList, which buildAgenda and buildPhraseLists call when they
    // fill their lists.
    holdDesignLists();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusBar1->addWidget(StatusPanel0, 1);
    setStatusBar(StatusBar1);
    // The bar starts hidden. ShowStatusNotice shows it for a notice, and chk_BARRE decides whether
    // it stays.
    StatusBar1->hide();

    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->SetIcon(windowIcon());
    TrayIcon1->BalloonTitle = QStringLiteral("Le message est dans le presse papier");
    TrayIcon1->BalloonHint = QStringLiteral("CTRL+ V pour le recopier dans le messageur");
    TrayIcon1->BalloonFlags = TBalloonFlags::bfInfo;
    // Notices sent by the tray icon appear in the status bar for their set time.
    connect(TrayIcon1, &TTrayIcon::StatusNotice, this, [this](const QString &text) { ShowStatusNotice(text); });
}

// From top to bottom: a 48-pixel bar with the New button, an 80-pixel recent-messages list, then
// the 40-pixel number list beside the file list, which takes the rest.
void TForm1::buildFilePanel(QWidget *parent)
{
    PANEL_FILES = panel("PANEL_FILES", parent);
    auto *layout = tight(new QVBoxLayout(PANEL_FILES));

    Panel4 = panel("Panel4", PANEL_FILES);
    Panel4->setFixedHeight(48);
    auto *topBar = new QHBoxLayout(Panel4);
    topBar->setContentsMargins(4, 4, 4, 4);
    // Text and tooltip are copied from BTN_NEW once here. A click triggers that action.
    new_ = new QPushButton(BTN_NEW->text(), Panel4);
    new_->setObjectName(QStringLiteral("new"));
    new_->setToolTip(BTN_NEW->toolTip());
    connect(new_, &QPushButton::clicked, BTN_NEW, &QAction::trigger);
    topBar->addWidget(new_);
    layout->addWidget(Panel4);

    // Kept under its own type so its OnClick signal can be connected below.
    auto *recent = new TColumnListBox(2, PANEL_FILES);
    ListBox1 = recent;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedHeight(80);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ListBox1);

    auto *lists = new QWidget(PANEL_FILES);
    auto *listsLayout = tight(new QHBoxLayout(lists));
    JvListBox1 = new TJvListBox(lists);
    JvListBox1->setObjectName(QStringLiteral("JvListBox1"));
    JvListBox1->setFixedWidth(40);
    JvListBox1->setToolTip(QStringLiteral("Double clic pour ajouter le texte"));
    listsLayout->addWidget(JvListBox1);
    JvFileListBox1 = new TJvFileListBox(lists);
    JvFileListBox1->setObjectName(QStringLiteral("JvFileListBox1"));
    JvFileListBox1->setToolTip(QStringLiteral("Double clic pour copier"));
    listsLayout->addWidget(JvFileListBox1, 1);
    layout->addWidget(lists, 1);

    connect(JvFileListBox1, &TJvFileListBox::OnChange, this, [this] { RunGuarded([this] { JvFileListBox1Change(); }); });
    connect(JvFileListBox1, &TJvFileListBox::OnClick, this, [this] { RunGuarded([this] { JvFileListBox1Click(); }); });
    connect(recent, &TColumnListBox::OnClick, this, [this] { RunGuarded([this] { ListBox1Click(); }); });
}

// From top to bottom: the save bar, the size-and-format strip, the message editor, the one-pixel
// web view, the scratch editor and the copy bar. Memo1 is created hidden.
void TForm1::buildEditorArea(QWidget *parent)
{
    Panel1 = panel("Panel1", parent);
    auto *layout = tight(new QVBoxLayout(Panel1));

    panel_btn = panel("panel_btn", Panel1);
    panel_btn->setFixedHeight(48);
    auto *bar = tight(new QHBoxLayout(panel_btn));
    btn_sauver = new QPushButton(QStringLiteral("&Sauver"), panel_btn);
    btn_sauver->setObjectName(QStringLiteral("btn_sauver"));
    btn_sauver->setToolTip(QStringLiteral("Enregistrer les modifications CTRL+S"));
    // Ignored horizontally: the width comes from the layout stretch alone, never from the length
    // of the caption.
    btn_sauver->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // Half of a narrow bar when the agenda shows: the caption goes on two lines.
    save = new TWrapButton(QStringLiteral("En&registrer le message sous ..."), panel_btn);
    save->setObjectName(QStringLiteral("save"));
    save->setToolTip(QStringLiteral("Enregistrer sous un autre nom CTRL+R"));
    save->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // "Sauver" takes half of the bar, the save-as button the rest.
    bar->addWidget(btn_sauver, 1);
    bar->addWidget(save, 1);
    layout->addWidget(panel_btn);
    connect(btn_sauver, &QPushButton::clicked, this, [this] { RunGuarded([this] { BTN_SAVEExecute(); }); });
    connect(save, &QPushButton::clicked, btn_saveAS, &QAction::trigger);

    // The font-size box, then the tool bar's buttons, on one strip. The box
    // stands beside the bar, not in it: a widget in a tool bar is moved in
    // and out of it as the bar is laid out, restyled each time.
    auto *formatStrip = panel("formatStrip", Panel1);
    formatStrip->setAttribute(Qt::WA_StyledBackground); // the tool bar's colour
    formatStrip->setFixedHeight(24);
    auto *strip = tight(new QHBoxLayout(formatStrip));
    // An editable drop-down list of sizes from 8 to 20, starting at "10".
    combosize = new TJvComboBox(TJvComboBox::csDropDown, formatStrip);
    combosize->setObjectName(QStringLiteral("combosize"));
    combosize->setFixedWidth(41);
    combosize->setFont(tahomaPixels(13, true));
    combosize->SetItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                         QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20")});
    combosize->SetText(QStringLiteral("10"));
    strip->addWidget(combosize);
    JvToolBar1 = new QToolBar(formatStrip);
    JvToolBar1->setObjectName(QStringLiteral("JvToolBar1"));
    JvToolBar1->setFixedHeight(24);
    JvToolBar1->setIconSize(QSize(16, 16));
    JvToolBar1->addAction(FormatRichEditItalic1);
    JvToolBar1->addAction(FormatRichEditBold1);
    JvToolBar1->addAction(FormatRichEditUnderline1);
    JvToolBar1->addAction(FormatRichEditStrikeOut1);
    JvToolBar1->addSeparator();
    JvToolBar1->addAction(FormatRichEditBullets1);
    JvToolBar1->addAction(FormatRichEditAlignLeft1);
    JvToolBar1->addAction(FormatRichEditAlignCenter1);
    JvToolBar1->addAction(FormatRichEditAlignRight1);
    strip->addWidget(JvToolBar1, 1);
    layout->addWidget(formatStrip);

    RTF = new TRichEdit(Panel1);
    SetUpMessageEditor(RTF);
    layout->addWidget(RTF, 1);

    WebBrowser1 = new TWebBrowser(Panel1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Fixed at one pixel: it holds the HTML that BTN_COPYExecute loads and copies to the clipboard
    // while taking almost no room.
    WebBrowser1->setFixedHeight(1);
    WebBrowser1->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(WebBrowser1);

    RTF_TEMP = new TRichEdit(Panel1);
    SetUpScratchEditor(RTF_TEMP);
    layout->addWidget(RTF_TEMP);

    Panel2 = panel("Panel2", Panel1);
    Panel2->setFixedHeight(57);
    auto *copyBar = tight(new QHBoxLayout(Panel2));
    // Caption and tooltip come from BTN_COPY, and a click triggers that action.
    btn_Copie = new TWrapButton(BTN_COPY->text(), Panel2);
    btn_Copie->setObjectName(QStringLiteral("btn_Copie"));
    btn_Copie->setToolTip(BTN_COPY->toolTip());
    btn_Copie->setIcon(ClipboardIcon());
    btn_Copie->setIconSize(QSize(32, 32));
    btn_Copie->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    copyBar->addWidget(btn_Copie, 1);
    connect(btn_Copie, &QPushButton::clicked, BTN_COPY, &QAction::trigger);
    JvLED1 = new TJvLED(Panel2);
    JvLED1->setObjectName(QStringLiteral("JvLED1"));
    JvLED1->setFixedWidth(22);
    copyBar->addWidget(JvLED1);
    layout->addWidget(Panel2);

    // Never shown. BTN_COPYExecute writes the HTML lines into it.
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
}

// Built inside the editor side by makeOptionalPanels. It holds the calendar, a slot panel with the
// hour and minute lists, the two day labels, the digits, and three buttons that trigger RV,
// BTN_COPY and RVSuivant. connectAgenda runs once all of these exist.
void TForm1::buildAgenda(QWidget *parent)
{
    panel_cal = new TCaptionPanel(QStringLiteral("Agenda"), true, parent);
    panel_cal->setObjectName(QStringLiteral("panel_cal"));
    panel_cal->setFixedWidth(263);
    auto *layout = tight(new QVBoxLayout(panel_cal->Body()));

    JvMonthCalendar1 = new TJvMonthCalendar(panel_cal->Body());
    JvMonthCalendar1->setObjectName(QStringLiteral("JvMonthCalendar1"));
    // A design date shown until showAgendaAt replaces it. That happens only when InitAgendaToNow
    // has stored a time.
    JvMonthCalendar1->SetDateTime(QDateTime(QDate(2020, 5, 5), QTime(11, 29, 55)));
    layout->addWidget(JvMonthCalendar1, 1);

    JvCaptionPanel1 = new TCaptionPanel(QStringLiteral("Heure du Rendez-vous"), false, panel_cal->Body());
    JvCaptionPanel1->setObjectName(QStringLiteral("JvCaptionPanel1"));
    JvCaptionPanel1->setFixedHeight(198);
    auto *slot = tight(new QHBoxLayout(JvCaptionPanel1->Body()));
    HEURES = new TJvComboBox(TJvComboBox::csSimple, JvCaptionPanel1->Body());
    HEURES->setObjectName(QStringLiteral("HEURES"));
    MINUTES = new TJvComboBox(TJvComboBox::csSimple, JvCaptionPanel1->Body());
    MINUTES->setObjectName(QStringLiteral("MINUTES"));
    for (TJvComboBox *c : {HEURES.get(), MINUTES.get()}) {
        c->setFixedSize(40, 190);
        c->setFont(tahomaPixels(13, true));
        slot->addWidget(c, 0, Qt::AlignTop);
    }
    // Fills the new lists with the items kept for them by holdDesignLists and drops those kept
    // entries.
    takeHeldList(HEURES);
    takeHeldList(MINUTES);

    auto *right = new QWidget(JvCaptionPanel1->Body());
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 2, 4, 2);
    rightLayout->setSpacing(2);
    lbl_jour = new TFramedLabel(QStringLiteral("..."), right);
    lbl_jour->setObjectName(QStringLiteral("lbl_jour"));
    lbl_jour2 = new TFramedLabel(QStringLiteral("..."), right);
    lbl_jour2->setObjectName(QStringLiteral("lbl_jour2"));
    for (QLabel *l : {lbl_jour.get(), lbl_jour2.get()}) {
        l->setFixedHeight(22);
        l->setFont(tahomaPixels(16, true));
        rightLayout->addWidget(l);
    }
    JvgDigits1 = new TJvgDigits(right);
    JvgDigits1->setObjectName(QStringLiteral("JvgDigits1"));
    JvgDigits1->setFixedSize(126, 59);
    // Colon before the third digit: 1840 shows as 18:40, by the same rule showTime uses for values
    // from 1000 on.
    JvgDigits1->SetColonPosition(3);
    JvgDigits1->SetValue(1840);
    rightLayout->addWidget(JvgDigits1, 0, Qt::AlignHCenter);
    rightLayout->addStretch(1);
    Button1 = new QPushButton(RV->text(), right);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button4 = new QPushButton(BTN_COPY->text(), right);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(RVSuivant->text(), right);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton *b : {Button1.get(), Button4.get(), Button3.get()})
        rightLayout->addWidget(b);
    connect(Button1, &QPushButton::clicked, RV, &QAction::trigger);
    connect(Button4, &QPushButton::clicked, BTN_COPY, &QAction::trigger);
    connect(Button3, &QPushButton::clicked, RVSuivant, &QAction::trigger);
    slot->addWidget(right, 1);
    layout->addWidget(JvCaptionPanel1);
    connectAgenda();

    connect(panel_cal, &TCaptionPanel::ButtonClick, this, [this] { RunGuarded([this] { panel_calButtonClick(); }); });
}

// Six simple lists in a row, each filled from its held entry. Only the sixth has a stretch, so it
// takes the width the other five leave.
void TForm1::buildPhraseLists(QWidget *parent)
{
    PANEL_LISTES = panel("PANEL_LISTES", parent);
    PANEL_LISTES->setFixedHeight(73);
    auto *layout = new QHBoxLayout(PANEL_LISTES);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto *c = new TJvComboBox(TJvComboBox::csSimple, PANEL_LISTES);
        c->setObjectName(QStringLiteral("Liste%1").arg(i + 1));
        c->setFixedHeight(71);
        c->SetItemHeight(13);
        Liste[i] = c;
        takeHeldList(Liste[i]);
        layout->addWidget(c, i == 5 ? 1 : 0);
    }
    sizePhraseLists();
}

// Five lists share the window's width, the last takes the rest.
void TForm1::sizePhraseLists()
{
    // IfMade gives null while a list is not built, so this can run before the phrase lists exist
    // and then changes nothing.
    for (int i = 0; i < 5; ++i) {
        if (TJvComboBox *list = Liste[i].IfMade())
            list->setFixedWidth(m_phraseListWidth);
    }
}

// The agenda and the phrase lists, hidden, in their places: the agenda beside
// the editor area, the lists below. Made together, their controls come in
// the tab order as designed, after the editor area's.
void TForm1::makeOptionalPanels()
{
    // Each panel is built in the widget that owns its slot and hidden before it is added, so
    // making them never flashes them on screen. Wiring and naming follow, because both need the
    // controls to exist.
    buildAgenda(m_agendaLayout->parentWidget());
    panel_cal->hide();
    m_agendaLayout->addWidget(panel_cal);
    buildPhraseLists(m_phraseListsLayout->parentWidget());
    PANEL_LISTES->hide();
    m_phraseListsLayout->addWidget(PANEL_LISTES);
    connectPhraseListControls();
    nameOptionalPanels();
    // m_agendaTime is valid only if InitAgendaToNow ran before the panels existed. That time is
    // shown now.
    if (m_agendaTime.isValid())
        showAgendaAt(m_agendaTime);
}

// The design's lists of the optional panels, until they are made.
void TForm1::holdDesignLists()
{
    // Hours from 9 to 18 without 13, with "09" shown as the text. Minutes are 00, 15, 20, 30, 40
    // and 45, with "00" shown.
    m_heldLists.insert(&HEURES, {{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                  QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("15"),
                                  QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18")},
                                 QStringLiteral("09")});
    m_heldLists.insert(&MINUTES, {{QStringLiteral("00"), QStringLiteral("15"), QStringLiteral("20"),
                                   QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("45")},
                                  QStringLiteral("00")});
    const QStringList design = {QStringLiteral("Bonjour,"), QStringLiteral("Chère madame,"),
                                QStringLiteral("Merci de confirmer"), QStringLiteral("Bien cordialement."),
                                QString(), QString()};
    // Each list gets its design phrase as its only item, or no items when the phrase is empty, as
    // for i = 4 and i = 5. Only the first list shows its phrase as text.
    for (int i = 0; i < 6; ++i) {
        HeldList held;
        if (!design[i].isEmpty())
            held.items << design[i];
        if (i == 0)
            held.text = design[i];
        m_heldLists.insert(&Liste[i], held);
    }
}

void TForm1::takeHeldList(TMadeOnUse<TJvComboBox> &list)
{
    // take removes the entry. A list with no kept entry gets a default HeldList, so its items and
    // text come out empty.
    const HeldList held = m_heldLists.take(&list);
    list->SetItems(held.items);
    list->SetText(held.text);
}

// Reads from the built list when it exists, otherwise from the kept entry. With neither, the
// result is an empty list.
QStringList TForm1::regionListItems(const TMadeOnUse<TJvComboBox> &list) const
{
    if (const TJvComboBox *made = list.IfMade())
        return made->Items();
    return m_heldLists.value(&list).items;
}

// Writes to whichever holder is current. operator[] creates a kept entry if there is none yet.
void TForm1::setRegionListItems(TMadeOnUse<TJvComboBox> &list, const QStringList &items)
{
    if (TJvComboBox *made = list.IfMade())
        made->SetItems(items);
    else
        m_heldLists[&list].items = items;
}

// A phrase list shows its first phrase.
void TForm1::showFirstItem(TMadeOnUse<TJvComboBox> &list)
{
    // With no items, the shown text is left as it was, whether the list is built or still kept.
    if (TJvComboBox *made = list.IfMade()) {
        if (made->ItemCount() > 0)
            made->SetText(made->ItemText(0));
    } else {
        HeldList &held = m_heldLists[&list];
        if (!held.items.isEmpty())
            held.text = held.items.first();
    }
}
