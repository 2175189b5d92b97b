// Building the main window: its commands and menus.
#include "ui/Unit1.h"

#include "platform/FileNames.h"

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/PopupMenu.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/TrayIcon.h"
#include "platform/WebView.h"
#include "platform/Widgets.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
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

// Builds the window in a fixed order. Commands come first because buildMenus puts those actions
// into menus and pop-ups. Regions come before menus because buildMenus hands controls such as
// JvFileListBox1, RTF and ListBox1, which are null until made, to attachPopup, which dereferences
// them. m_filesAhead starts reading the message folder's list in the initializer, before any of
// this, and is released right after FormCreate, so it lives only through construction.
TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_filesAhead(std::make_unique<TFileListAhead>(messageFolder()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QLatin1String(DesignCaption));
    setWindowIcon(CauselinIcon());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    buildCommands();
    buildRegions();
    buildMenus();
    assignImages();
    connectEditingCommands();
    connectPhraseLists();
    // From here on, the first read of any optional control, such as HEURES or Liste[0], runs
    // makeOptionalPanels once. Until the maker is set, Make returns at once and such a read gives
    // null.
    OptionalPanels.SetMaker([this] { makeOptionalPanels(); });
    connectSnippets();
    nameControls();
    // Mini mode narrows the window to little more than the file panel, below
    // what the layouts would otherwise allow.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    // 741 by 506 is the design size. Recording geometry() right after means m_normalGeometry holds
    // this rectangle, not an empty one, by the time FormCreate runs.
    resize(741, 506);
    m_normalGeometry = geometry();

    // The application-wide filter sends every event of every object in the program through
    // eventFilter, which lets the window route keys itself, as the actions' WidgetShortcut context
    // requires. It is installed only after all controls and menus exist.
    qApp->installEventFilter(this);
    FormCreate();
    // Whatever FormCreate's settings load did not take of the read-ahead list is freed here.
    // m_filesAhead is null from now on, so nothing after construction may use it.
    m_filesAhead.reset();
}

TForm1::~TForm1()
{
    // Removed first, so events sent while the members and child widgets are torn down no longer
    // pass through this window's filter.
    qApp->removeEventFilter(this);
}

// Every command goes through here: the action is owned by the window, carries its category and key
// as properties, and is appended to ActionList1, so the list's order is the order of the command()
// calls. The hint splits at the first '|': the part before it becomes the tooltip and everything
// after it the status tip. "Quitter|Quitte l'application" gives tooltip "Quitter" and status tip
// "Quitte l'application". "Gras" gives tooltip "Gras" and an empty status tip. An empty hint sets
// neither.
QAction *TForm1::command(const char *name, const QString &category, const QString &caption,
                         const QKeySequence &shortcut, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", category);
    a->setProperty("key", shortcut);
    a->setShortcut(shortcut);
    // Keys are routed by the window itself (the same key may mean different
    // commands depending on the focus); the menus only show them.
    a->setShortcutContext(Qt::WidgetShortcut);
    if (!hint.isEmpty()) {
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(hint.section(QLatin1Char('|'), 1));
    }
    ActionList1 << a;
    return a;
}

// Like command() but for menu items: the owner, a menu or the window, deletes the action along
// with itself. There is no category or hint, and the item is not added to ActionList1.
QAction *TForm1::menuItem(QObject *owner, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setProperty("key", shortcut);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
}

void TForm1::buildCommands()
{
    const QString BTN = QStringLiteral("BTN");
    INI_SAVE = command("INI_SAVE", QStringLiteral("ini"), QStringLiteral("Enregistrer la configuration"), QKeySequence(Qt::CTRL | Qt::Key_W));
    INI_GET = command("INI_GET", QStringLiteral("ini"), QStringLiteral("INI_GET"));
    // Ctrl+R here is also chk_ReadOnly's key, and INI_SAVE's Ctrl+W is also
    // Enregistrerlemessagesous2's. Since no action fires its shortcut on its own, the window's key
    // routing decides which command a press means.
    btn_saveAS = command("btn_saveAS", BTN, QStringLiteral("Enregistrer le message sous ..."), QKeySequence(Qt::CTRL | Qt::Key_R), QStringLiteral("Sauver le message"));
    BTN_NEW = command("BTN_NEW", BTN, QStringLiteral("&Nouveau"), QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Nouveau CTRL+N"));
    FichierFileExit1 = command("FichierFileExit1", QStringLiteral("Fichier"), QStringLiteral("&Quitter"), QKeySequence(), QStringLiteral("Quitter|Quitte l'application"));
    BTN_COPY = command("BTN_COPY", BTN, QStringLiteral("Copier"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), QStringLiteral("Copier dans le presse papier"));
    Afficher = command("Afficher", QStringLiteral("AFFICHER"), QStringLiteral("Afficher"));
    RV = command("RV", BTN, QStringLiteral("Insérer"));
    EditionEditCut1 = command("EditionEditCut1", QStringLiteral("Edition"), QStringLiteral("Co&uper"), QKeySequence(Qt::CTRL | Qt::Key_X), QStringLiteral("Couper|Coupe la sélection et la place dans le Presse-papiers"));
    EditionEditCopy1 = command("EditionEditCopy1", QStringLiteral("Edition"), QStringLiteral("C&opier"), QKeySequence(Qt::CTRL | Qt::Key_C), QStringLiteral("Copier|Copie la sélection et la place dans le Presse-papiers"));
    EditionEditPaste1 = command("EditionEditPaste1", QStringLiteral("Edition"), QStringLiteral("Co&ller"), QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("Coller|Insère le contenu du Presse-papiers"));
    EditionEditSelectAll1 = command("EditionEditSelectAll1", QStringLiteral("Edition"), QStringLiteral("&Tout sélectionner"), QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("Tout sélectionner|Sélectionne l'intégralité du document"));
    FormatRichEditBold1 = command("FormatRichEditBold1", QStringLiteral("Format"), QStringLiteral("&Gras"), QKeySequence(Qt::CTRL | Qt::Key_B), QStringLiteral("Gras"));
    FormatRichEditItalic1 = command("FormatRichEditItalic1", QStringLiteral("Format"), QStringLiteral("Itali&que"), QKeySequence(Qt::CTRL | Qt::Key_I), QStringLiteral("Italique"));
    FormatRichEditUnderline1 = command("FormatRichEditUnderline1", QStringLiteral("Format"), QStringLiteral("Sou&ligné"), QKeySequence(Qt::CTRL | Qt::Key_U), QStringLiteral("Souligné"));
    FormatRichEditStrikeOut1 = command("FormatRichEditStrikeOut1", QStringLiteral("Format"), QStringLiteral("&Barré"), QKeySequence(), QStringLiteral("Barré"));
    FormatRichEditBullets1 = command("FormatRichEditBullets1", QStringLiteral("Format"), QStringLiteral("&Puces"), QKeySequence(), QStringLiteral("Puces|Insère une puce sur la ligne en cours"));
    FormatRichEditAlignLeft1 = command("FormatRichEditAlignLeft1", QStringLiteral("Format"), QStringLiteral("Aligner à gauc&he"), QKeySequence(), QStringLiteral("Aligner à gauche|Aligne le texte sur l'indentation de gauche"));
    FormatRichEditAlignRight1 = command("FormatRichEditAlignRight1", QStringLiteral("Format"), QStringLiteral("Aligner à &droite"), QKeySequence(), QStringLiteral("Aligner à droite|Aligne le texte sur l'indentation de droite"));
    FormatRichEditAlignCenter1 = command("FormatRichEditAlignCenter1", QStringLiteral("Format"), QStringLiteral("Ce&ntrer"), QKeySequence(), QStringLiteral("Centrer|Centrer le texte entre les marges"));
    AfficherMINI = command("AfficherMINI", QStringLiteral("AFFICHER"), QStringLiteral("Mini"));
    AfficherMAXI = command("AfficherMAXI", QStringLiteral("AFFICHER"), QStringLiteral("Maxi"));
    PointeInsertion = command("PointeInsertion", QStringLiteral("INSERTION"), QStringLiteral("PointeInsertion"));
    RVSuivant = command("RVSuivant", BTN, QStringLiteral("RV Suivant"));
    InsertionTexte = command("InsertionTexte", QStringLiteral("INSERTION"), QStringLiteral("InsertionTexte"));
    InsertionExpression = command("InsertionExpression", QStringLiteral("INSERTION"), QStringLiteral("InsertionExpression"));
    BTN_SAVE = command("BTN_SAVE", BTN, QStringLiteral("Sauver"), QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Enregistrer le message CTRL+S"));
    InsertNumero = command("InsertNumero", QStringLiteral("INSERTION"), QStringLiteral("Insérer le contenu du fichier dans le message en cours"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    AjouteNumero = command("AjouteNumero", QStringLiteral("INSERTION"), QStringLiteral("Ajouter le contenu du fichier à la fin du message en cours"));
    AddLISTE = command("AddLISTE", BTN, QStringLiteral("AddLISTE"));

    // Checkable commands keep their checked state in the action, so every menu that shows the same
    // action shows the same mark.
    for (QAction *a : {FormatRichEditBold1, FormatRichEditItalic1, FormatRichEditUnderline1, FormatRichEditStrikeOut1,
                       FormatRichEditBullets1, FormatRichEditAlignLeft1, FormatRichEditAlignRight1,
                       FormatRichEditAlignCenter1, AfficherMINI, AfficherMAXI})
        a->setCheckable(true);
    // A new QActionGroup is exclusive, so checking Mini unchecks Maxi and the reverse. Checking
    // Maxi here does not emit triggered, so AfficherMAXIExecute does not run at construction; the
    // mark only matches MiniMode's starting value of false.
    auto *modes = new QActionGroup(this);
    modes->addAction(AfficherMINI);
    modes->addAction(AfficherMAXI);
    AfficherMAXI->setChecked(true);

    // The option items, in the order their marks are saved.
    chk_ReadOnly = menuItem(this, "chk_ReadOnly", QStringLiteral("Verrouiller/Déverrouiller (Lecture Seule)"), QKeySequence(Qt::CTRL | Qt::Key_R));
    chk_ReadOnly->setToolTip(QStringLiteral("Protection en écriture"));
    chk_STAYONTOP = menuItem(this, "chk_STAYONTOP", QStringLiteral("En avant"), QKeySequence(Qt::ALT | Qt::Key_A));
    chk_AGENDA = menuItem(this, "chk_AGENDA", QStringLiteral("Agenda"));
    chk_AGENDA->setToolTip(QStringLiteral("Montrer/cacher le paneau agenda"));
    chk_LISTES = menuItem(this, "chk_LISTES", QStringLiteral("Listes de phrases"));
    chk_BARRE = menuItem(this, "chk_BARRE", QStringLiteral("Barre status"));
    chk_AutoCopy = menuItem(this, "chk_AutoCopy", QStringLiteral("Copier automatiquement dans le presse papier"));
    // These option items come from menuItem, so unlike the commands above they are absent from
    // ActionList1.
    for (QAction *a : {chk_ReadOnly, chk_STAYONTOP, chk_AGENDA, chk_LISTES, chk_BARRE, chk_AutoCopy})
        a->setCheckable(true);

    // Wraps a handler so each activation runs it through RunGuarded instead of calling it
    // directly. The handler lambda is copied into the wrapper, so what it captures, here this,
    // must outlive the connection, which the context argument this ensures.
    auto guarded = [](auto handler) { return [handler] { RunGuarded(handler); }; };
    connect(INI_SAVE, &QAction::triggered, this, guarded([this] { INI_SAVEExecute(); }));
    connect(INI_GET, &QAction::triggered, this, guarded([this] { INI_GETExecute(); }));
    connect(btn_saveAS, &QAction::triggered, this, guarded([this] { btn_saveASExecute(); }));
    connect(BTN_NEW, &QAction::triggered, this, guarded([this] { BTN_NEWExecute(); }));
    // Exit is the one command connected straight to close(), without RunGuarded. Quitter1 forwards
    // to it, so both ways of quitting go through the window's closeEvent.
    connect(FichierFileExit1, &QAction::triggered, this, &QWidget::close);
    connect(BTN_COPY, &QAction::triggered, this, guarded([this] { BTN_COPYExecute(); }));
    connect(Afficher, &QAction::triggered, this, guarded([this] { AfficherExecute(); }));
    connect(RV, &QAction::triggered, this, guarded([this] { RVExecute(); }));
    connect(RVSuivant, &QAction::triggered, this, guarded([this] { RVSuivantExecute(); }));
    connect(AfficherMINI, &QAction::triggered, this, guarded([this] { AfficherMINIExecute(); }));
    connect(AfficherMAXI, &QAction::triggered, this, guarded([this] { AfficherMAXIExecute(); }));
    connect(PointeInsertion, &QAction::triggered, this, guarded([this] { PointeInsertionExecute(); }));
    connect(InsertionTexte, &QAction::triggered, this, guarded([this] { InsertionTexteExecute(); }));
    connect(InsertionExpression, &QAction::triggered, this, guarded([this] { InsertionExpressionExecute(); }));
    connect(BTN_SAVE, &QAction::triggered, this, guarded([this] { BTN_SAVEExecute(); }));
    connect(AddLISTE, &QAction::triggered, this, guarded([this] { AddLISTEExecute(); }));
    // QAction toggles its check before emitting triggered, so these click handlers see the new
    // state. The lambdas drop the bool that triggered carries.
    connect(chk_STAYONTOP, &QAction::triggered, this, guarded([this] { chk_STAYONTOPClick(); }));
    connect(chk_AGENDA, &QAction::triggered, this, guarded([this] { chk_AGENDAClick(); }));
    connect(chk_LISTES, &QAction::triggered, this, guarded([this] { chk_LISTESClick(); }));
    connect(chk_BARRE, &QAction::triggered, this, guarded([this] { chk_BARREClick(); }));
    connect(chk_ReadOnly, &QAction::triggered, this, guarded([this] { chk_ReadOnlyClick(); }));
}


// Records which menu belongs to which control in m_popups and shows the menu where the right click
// happened. For a scroll area such as a list widget, Qt reports the position in viewport
// coordinates, so it is mapped from the viewport; mapping it from the widget would shift the menu
// by the frame's width. exec() blocks in its own event loop until the menu closes. One menu may
// serve several controls.
void TForm1::attachPopup(QWidget *widget, QMenu *menu)
{
    m_popups.insert(widget, menu);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [widget, menu](const QPoint &pos) {
        QWidget *origin = widget;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            origin = area->viewport();
        menu->exec(origin->mapToGlobal(pos));
    });
}

// Builds the menu bar, then the pop-up menus. The same QAction may sit in several menus (BTN_NEW
// is in Fichier and in the editor's pop-up), and its text, check and enabled state are then
// shared. Items that only look alike, such as mnu_Erase and Effacer1, are separate actions
// connected to the same handler.
void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    MenuFichier = bar->addMenu(QStringLiteral("Fichier"));
    MenuFichier->addAction(BTN_NEW);
    mnu_Erase = menuItem(MenuFichier, "mnu_Erase", QStringLiteral("Effacer"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    connect(mnu_Erase, &QAction::triggered, this, [this] { RunGuarded([this] { EraseEditor(); }); });
    MenuFichier->addAction(mnu_Erase);
    MenuFichier->addSeparator();
    MenuFichier->addAction(btn_saveAS);
    MenuFichier->addAction(BTN_COPY);
    MenuFichier->addSeparator();
    MenuFichier->addAction(INI_SAVE);
    MenuFichier->addSeparator();
    // Quitter1 copies FichierFileExit1's caption, adds Ctrl+Q and forwards through trigger(), so
    // quitting by menu runs the same path as the command. The forwarding drops triggered's bool,
    // which trigger() does not take.
    Quitter1 = menuItem(MenuFichier, "Quitter1", FichierFileExit1->text(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(Quitter1, &QAction::triggered, FichierFileExit1, &QAction::trigger);
    MenuFichier->addAction(Quitter1);

    MenuAfficher = bar->addMenu(QStringLiteral("Afficher"));
    MenuAfficher->addAction(chk_STAYONTOP);
    MenuAfficher->addSeparator();
    MenuAfficher->addAction(AfficherMINI);
    MenuAfficher->addAction(AfficherMAXI);
    MenuAfficher->addSeparator();
    MenuAfficher->addAction(chk_AGENDA);
    MenuAfficher->addAction(chk_LISTES);
    MenuAfficher->addAction(chk_BARRE);

    MenuOptions = bar->addMenu(QStringLiteral("Options"));
    MenuOptions->addAction(chk_AutoCopy);
    // The entries of this submenu only show text. They have no handler, so choosing one does
    // nothing.
    QMenu *help = MenuOptions->addMenu(QStringLiteral("INSERTIONS AUTOMATIQUES"));
    help->addAction(QStringLiteral("[?] => remplace [?] par l''expression saisie (vide si vide)"));
    help->addAction(QStringLiteral("[depuis toujours] => suggère l'expression \"depuis toujours\" par défaut, sinon affiche ce qui est saisi à la place, si vide affiche \"depuis\""));
    help->addAction(QStringLiteral("[depuis ?] => Affiche \"depuis\" + la saisie après depuis, si vide n'affiche rien"));

    MenuAide = bar->addMenu(QStringLiteral("?"));
    Pourinsreruntexte1 = menuItem(MenuAide, "Pourinsreruntexte1", QStringLiteral("Pour insérer un texte"));
    connect(Pourinsreruntexte1, &QAction::triggered, this, [] {
        RunGuarded([] {
            MsgInfo(QStringLiteral("1- Passer la souris sur le numéro devant la liste pour connaitre son contenu\r\n"
                                   "2- Double clic sur le Numéro Insère le texte au niveau du curseur\r\n"
                                   "3- Si le curseur n'est par pointé, insère à la fin du message\r\n"
                                   "4- Clic droit donne accès au menu d'insertion"));
        });
    });
    MenuAide->addAction(Pourinsreruntexte1);

    // Pop-up menu of the file list and of the "Sauver" button.
    auto *files = new TPopupMenu(this);
    // files keeps the TPopupMenu type because addColumnBreak belongs to that type, while
    // Popup_files is declared as a plain QMenu.
    Popup_files = files;
    Popup_files->setObjectName(QStringLiteral("Popup_files"));
    Rafraichir1 = menuItem(Popup_files, "Rafraichir1", QStringLiteral("Rafraichir"), QKeySequence(Qt::Key_F5));
    Supprimer1 = menuItem(Popup_files, "Supprimer1", QStringLiteral("Supprimer"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Enregistrerlemessagesous2 = menuItem(Popup_files, "Enregistrerlemessagesous2", btn_saveAS->text(), QKeySequence(Qt::CTRL | Qt::Key_W));
    Explorer = menuItem(Popup_files, "Explorer", QStringLiteral("Explorer"), QKeySequence(Qt::CTRL | Qt::Key_E));
    Popup_files->addAction(Rafraichir1);
    Popup_files->addAction(Supprimer1);
    Popup_files->addSeparator();
    Popup_files->addAction(Enregistrerlemessagesous2);
    Popup_files->addSeparator();
    Popup_files->addAction(Explorer);
    files->addColumnBreak();
    Popup_files->addAction(chk_ReadOnly);
    connect(Rafraichir1, &QAction::triggered, this, [this] { RunGuarded([this] { Rafraichir1Click(); }); });
    connect(Supprimer1, &QAction::triggered, this, [this] { RunGuarded([this] { Supprimer1Click(); }); });
    // Enregistrerlemessagesous2 takes btn_saveAS's caption and forwards to it, so both run one
    // handler.
    connect(Enregistrerlemessagesous2, &QAction::triggered, btn_saveAS, &QAction::trigger);
    connect(Explorer, &QAction::triggered, this, [this] { RunGuarded([this] { ExplorerClick(); }); });
    // One pop-up serves both the file list and the save button. Both controls must already exist,
    // because attachPopup dereferences them.
    attachPopup(JvFileListBox1, Popup_files);
    attachPopup(btn_sauver, Popup_files);

    // Pop-up menu of the editor.
    auto *editorMenu = new TPopupMenu(this);
    PopupRTF = editorMenu;
    PopupRTF->setObjectName(QStringLiteral("PopupRTF"));
    PopupRTF->addAction(BTN_NEW);
    Effacer1 = menuItem(PopupRTF, "Effacer1", QStringLiteral("Effacer"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    Enregistrer1 = menuItem(PopupRTF, "Enregistrer1", QStringLiteral("Sauver"), QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupRTF->addAction(Effacer1);
    PopupRTF->addAction(Enregistrer1);
    // Enregistrer1, the default item, runs btn_saveASExecute, the same handler as btn_saveAS,
    // under the caption Sauver and with Ctrl+S.
    PopupRTF->setDefaultAction(Enregistrer1);
    PopupRTF->addSeparator();
    PopupRTF->addAction(EditionEditCut1);
    PopupRTF->addAction(EditionEditCopy1);
    PopupRTF->addAction(EditionEditPaste1);
    PopupRTF->addAction(EditionEditSelectAll1);
    PopupRTF->addSeparator();
    Supprimertouselsstyles1 = menuItem(PopupRTF, "Supprimertouselsstyles1", QStringLiteral("Supprimer les styles"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    PopupRTF->addAction(Supprimertouselsstyles1);
    // editorMenu is the same object as PopupRTF, held under its TPopupMenu type for
    // addColumnBreak. The three insertion items that follow go after the break.
    editorMenu->addColumnBreak();
    InsrerunemarquedInsertion1 = menuItem(PopupRTF, "InsrerunemarquedInsertion1", QStringLiteral("Insérer une marque d'Insertion de texte  \"|\""), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    Insrerunboitedesaisie1 = menuItem(PopupRTF, "Insrerunboitedesaisie1", QStringLiteral("Insérer une boite de saisie \"[?]\""), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
    Insreruenbotedesaisieavecvaleurpardfaut1 = menuItem(PopupRTF, "Insreruenbotedesaisieavecvaleurpardfaut1", QStringLiteral("Insérer une boîte de saisie avec valeur par défaut [ DEFAUT]"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    PopupRTF->addAction(InsrerunemarquedInsertion1);
    PopupRTF->addAction(Insrerunboitedesaisie1);
    PopupRTF->addAction(Insreruenbotedesaisieavecvaleurpardfaut1);
    connect(Effacer1, &QAction::triggered, this, [this] { RunGuarded([this] { EraseEditor(); }); });
    connect(Enregistrer1, &QAction::triggered, this, [this] { RunGuarded([this] { btn_saveASExecute(); }); });
    connect(InsrerunemarquedInsertion1, &QAction::triggered, this, [this] { RunGuarded([this] { InsrerunemarquedInsertion1Click(); }); });
    connect(Insrerunboitedesaisie1, &QAction::triggered, this, [this] { RunGuarded([this] { Insrerunboitedesaisie1Click(); }); });
    connect(Insreruenbotedesaisieavecvaleurpardfaut1, &QAction::triggered, this, [this] { RunGuarded([this] { Insreruenbotedesaisieavecvaleurpardfaut1Click(); }); });
    attachPopup(RTF, PopupRTF);

    // Pop-up menu of the numbered snippet list.
    Popup_Numeros = new TPopupMenu(this);
    Popup_Numeros->setObjectName(QStringLiteral("Popup_Numeros"));
    // InsertNumero and AjouteNumero come from buildCommands, so they are also in ActionList1;
    // InsertNumero is the default item.
    Popup_Numeros->addAction(InsertNumero);
    Popup_Numeros->setDefaultAction(InsertNumero);
    Popup_Numeros->addAction(AjouteNumero);
    attachPopup(JvListBox1, Popup_Numeros);

    // Pop-up menu of the phrase lists.
    PopupCombo = new TPopupMenu(this);
    PopupCombo->setObjectName(QStringLiteral("PopupCombo"));
    Insrer1 = menuItem(PopupCombo, "Insrer1", QStringLiteral("Insérer"));
    Supprimer2 = menuItem(PopupCombo, "Supprimer2", QStringLiteral("Supprimer"));
    PopupCombo->addAction(Insrer1);
    PopupCombo->setDefaultAction(Insrer1);
    PopupCombo->addSeparator();
    PopupCombo->addAction(Supprimer2);

    // Pop-up menu of the recent list.
    Popup_LISTE = new TPopupMenu(this);
    Popup_LISTE->setObjectName(QStringLiteral("Popup_LISTE"));
    Supprimer3 = menuItem(Popup_LISTE, "Supprimer3", QStringLiteral("Supprimer"));
    Supprimer3->setToolTip(QStringLiteral("Supprime la sélection"));
    Purger1 = menuItem(Popup_LISTE, "Purger1", QStringLiteral("Purger"));
    Purger1->setToolTip(QStringLiteral("Supprime tout"));
    Restaurer1 = menuItem(Popup_LISTE, "Restaurer1", QStringLiteral("Restaurer"));
    rier1 = menuItem(Popup_LISTE, "rier1", QStringLiteral("Trier"));
    Popup_LISTE->addAction(Supprimer3);
    Popup_LISTE->addAction(Purger1);
    Popup_LISTE->addAction(Restaurer1);
    Popup_LISTE->addSeparator();
    Popup_LISTE->addAction(rier1);
    connect(Supprimer3, &QAction::triggered, this, [this] { RunGuarded([this] { Supprimer3Click(); }); });
    connect(Purger1, &QAction::triggered, this, [this] { RunGuarded([this] { Purger1Click(); }); });
    connect(Restaurer1, &QAction::triggered, this, [this] { RunGuarded([this] { Restaurer1Click(); }); });
    connect(rier1, &QAction::triggered, this, [this] { RunGuarded([this] { rier1Click(); }); });
    // This is the recent list's pop-up. Each of its four items runs its own handler through
    // RunGuarded.
    attachPopup(ListBox1, Popup_LISTE);
}

// Reads back the status label's text. SetCurrentFile sets that text to DisplayFileName(path), so
// the result equals the path passed in only when DisplayFileName returns it unchanged.
QString TForm1::CurrentFile() const
{
    return StatusPanel0->text();
}

// Dereferences StatusPanel0, so it may be called only once the regions are built.
void TForm1::SetCurrentFile(const QString &path)
{
    StatusPanel0->setText(DisplayFileName(path));
    // The bar reads as its text; an empty bar still says what it is for.
    StatusPanel0->setAccessibleName(path.isEmpty() ? QStringLiteral("Aucun fichier de message") : QString());
}
