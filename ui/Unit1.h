#pragma once
// The main window: every control of the program and one handler per event or
// command. The handlers live in several source files by concern:
//   Unit1.cpp           creating the window, its commands and menus
//   Unit1_layout.cpp    its regions and controls, at their design sizes
//   Unit1_shell.cpp     start, display modes, panels, resize, keys, close
//   Unit1_settings.cpp  settings load and save
//   Unit1_library.cpp   message folder, opening, saving, recent list
//   Unit1_aids.cpp      fill-in markers and the other composition aids
//   Unit1_phrases.cpp   phrase lists
//   Unit1_agenda.cpp    the appointment panel
//   Unit1_snippets.cpp  the numbered snippet list
//   Unit1_export.cpp    copy as e-mail
//   Unit1_editing.cpp   editing and formatting commands on the editor
//   Unit1_images.cpp    the icons of commands and menu items
//   Unit1_access.cpp    what a screen reader says of each control
#include <QDateTime>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

#include "lib/SideFile.h"
#include "lib/TextFile.h"
#include "platform/FileWrite.h"
#include "platform/MonthCalendar.h"
#include "ui/MadeOnUse.h"

class QAction;
class QBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QToolBar;
class QWidget;
class TCaptionPanel;
class TJvComboBox;
class TFileListAhead;
class TJvFileListBox;
class TJvgDigits;
class TJvLED;
class TJvListBox;
class TRichEdit;
class TTrayIcon;
class TWebBrowser;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    static constexpr const char *DesignCaption = "Causelin ***{:- 1.0.12";

    // --- Process-wide state ---------------------------------------------
    bool MiniMode = false;
    int RememberedWidth = 0;
    QString MessageDir;             // the message folder, without trailing separator
    bool AppMinimizeAttached = false;

    // --- Regions and controls -----------------------------------------------
    QWidget *PANEL_FILES = nullptr;
    QWidget *Panel4 = nullptr;
    QPushButton *new_ = nullptr;      // the button "new"
    QListWidget *ListBox1 = nullptr;  // recent list
    TJvListBox *JvListBox1 = nullptr; // numbered snippet list
    TJvFileListBox *JvFileListBox1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *panel_btn = nullptr;
    QPushButton *btn_sauver = nullptr;
    QPushButton *save = nullptr;
    QToolBar *JvToolBar1 = nullptr;
    TJvComboBox *combosize = nullptr;
    TRichEdit *RTF = nullptr;
    TWebBrowser *WebBrowser1 = nullptr;
    TRichEdit *RTF_TEMP = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *btn_Copie = nullptr;
    TJvLED *JvLED1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    // The agenda and the phrase lists, hidden at a usual start, are made
    // together when one of them is first shown or used.
    TRegionOnUse OptionalPanels;
    TMadeOnUse<TCaptionPanel> panel_cal {OptionalPanels};
    TMadeOnUse<TJvMonthCalendar> JvMonthCalendar1 {OptionalPanels};
    TMadeOnUse<TCaptionPanel> JvCaptionPanel1 {OptionalPanels};
    TMadeOnUse<TJvComboBox> HEURES {OptionalPanels};
    TMadeOnUse<TJvComboBox> MINUTES {OptionalPanels};
    TMadeOnUse<QLabel> lbl_jour {OptionalPanels};
    TMadeOnUse<QLabel> lbl_jour2 {OptionalPanels};
    TMadeOnUse<TJvgDigits> JvgDigits1 {OptionalPanels};
    TMadeOnUse<QPushButton> Button1 {OptionalPanels};
    TMadeOnUse<QPushButton> Button4 {OptionalPanels};
    TMadeOnUse<QPushButton> Button3 {OptionalPanels};
    TMadeOnUse<QWidget> PANEL_LISTES {OptionalPanels};
    TMadeOnUse<TJvComboBox> Liste[6] = {{OptionalPanels}, {OptionalPanels}, {OptionalPanels},
                                        {OptionalPanels}, {OptionalPanels}, {OptionalPanels}};
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    TTrayIcon *TrayIcon1 = nullptr;

    // --- Commands -----------------------------------------------------------
    QAction *INI_SAVE = nullptr, *INI_GET = nullptr, *btn_saveAS = nullptr, *BTN_NEW = nullptr,
            *FichierFileExit1 = nullptr, *BTN_COPY = nullptr, *Afficher = nullptr, *RV = nullptr,
            *EditionEditCut1 = nullptr, *EditionEditCopy1 = nullptr, *EditionEditPaste1 = nullptr,
            *EditionEditSelectAll1 = nullptr, *FormatRichEditBold1 = nullptr, *FormatRichEditItalic1 = nullptr,
            *FormatRichEditUnderline1 = nullptr, *FormatRichEditStrikeOut1 = nullptr,
            *FormatRichEditBullets1 = nullptr, *FormatRichEditAlignLeft1 = nullptr,
            *FormatRichEditAlignRight1 = nullptr, *FormatRichEditAlignCenter1 = nullptr,
            *AfficherMINI = nullptr, *AfficherMAXI = nullptr, *PointeInsertion = nullptr,
            *RVSuivant = nullptr, *InsertionTexte = nullptr, *InsertionExpression = nullptr,
            *BTN_SAVE = nullptr, *InsertNumero = nullptr, *AjouteNumero = nullptr, *AddLISTE = nullptr;
    QList<QAction *> ActionList1; // the command list, in its order

    // --- Menus and their items ---------------------------------------------
    QMenu *MenuFichier = nullptr, *MenuAfficher = nullptr, *MenuOptions = nullptr, *MenuAide = nullptr;
    QAction *mnu_Erase = nullptr, *Quitter1 = nullptr;
    QAction *chk_ReadOnly = nullptr, *chk_STAYONTOP = nullptr, *chk_AGENDA = nullptr, *chk_LISTES = nullptr,
            *chk_BARRE = nullptr, *chk_AutoCopy = nullptr;
    QMenu *Popup_files = nullptr, *PopupRTF = nullptr, *Popup_Numeros = nullptr, *PopupCombo = nullptr,
          *Popup_LISTE = nullptr;
    QAction *Rafraichir1 = nullptr, *Supprimer1 = nullptr, *Enregistrerlemessagesous2 = nullptr,
            *Explorer = nullptr;
    QAction *Effacer1 = nullptr, *Enregistrer1 = nullptr, *Supprimertouselsstyles1 = nullptr,
            *InsrerunemarquedInsertion1 = nullptr, *Insrerunboitedesaisie1 = nullptr,
            *Insreruenbotedesaisieavecvaleurpardfaut1 = nullptr;
    QAction *Supprimer3 = nullptr, *Purger1 = nullptr, *Restaurer1 = nullptr, *rier1 = nullptr;
    QAction *Insrer1 = nullptr, *Supprimer2 = nullptr, *Pourinsreruntexte1 = nullptr;

    // --- Current file (the status bar's first panel) ------------------------
    QString CurrentFile() const;
    void SetCurrentFile(const QString &path);
    // The file whose message the editor holds: the one Save writes to. Empty
    // when the editor holds a new message or one whose file did not load.
    // The stamp is the file's state as the editor took it (read or written):
    // Save asks before writing over a file whose state is another.
    QString EditorFile() const;
    void SetEditorFile(const QString &path, const FileStamp &stamp = FileStamp());
    // A file was written outside Save: when it is the editor's own, its new
    // state is the one Save expects.
    void NoteFileWritten(const QString &path, const FileStamp &stamp);

    // --- Window handlers ----------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void AppMinimize();
    void MaximizeInPlace();
    void AfficherExecute();
    void AfficherMINIExecute();
    void AfficherMAXIExecute();
    void chk_STAYONTOPClick();
    void chk_AGENDAClick();
    void chk_LISTESClick();
    void chk_BARREClick();
    void panel_calButtonClick();
    int FilePanelWidth() const;
    // The smallest window the start, Maxi and a restored geometry give.
    QSize UsableMinimumSize() const;
    void InitAgendaToNow();
    void SetFilePanelWidth(int width);

    // --- Settings -----------------------------------------------------------
    void INI_GETExecute();
    void INI_SAVEExecute();

    // --- Message library ----------------------------------------------------
    void Rafraichir1Click();
    void Supprimer1Click();
    void chk_ReadOnlyClick();
    void ExplorerClick();
    void JvFileListBox1Change();
    void JvFileListBox1Click();
    void ChargeMessage(const QString &NomFichier, bool AjoutListe);
    void BTN_NEWExecute();
    void BTN_SAVEExecute();
    void btn_saveASExecute();
    void RTFEnter();
    void RTFMouseMove();
    void AddLISTEExecute();
    void ListBox1Click();
    void Supprimer3Click();
    void Purger1Click();
    void Restaurer1Click();
    void rier1Click();

    // --- Composition aids ---------------------------------------------------
    void PointeInsertionExecute();
    void InsertionTexteExecute();
    void InsertionExpressionExecute();
    void InsrerunemarquedInsertion1Click();
    void Insrerunboitedesaisie1Click();
    void Insreruenbotedesaisieavecvaleurpardfaut1Click();
    QString CaptionFileName() const;
    void EraseEditor();
    void Supprimertouselsstyles1Click();
    void combosizeChange();
    void JvListBox1Click();
    void InsertNumeroExecute();
    void AjouteNumeroExecute();
    QString SnippetPath(int n) const;

    // --- Phrase lists -------------------------------------------------------
    void ListeExit(TJvComboBox *Sender);
    void ListeDblClick();
    void Insrer1Click();
    void Supprimer2Click();
    // The phrase list that has the window's focus, or nullptr.
    TJvComboBox *FocusedPhraseList() const;
    // The focused phrase list or font-size box, or nullptr.
    TJvComboBox *FocusedJvCombo() const;
    // --- Appointment panel --------------------------------------------------
    void RVExecute();
    void RVSuivantExecute();
    void AfficheDigits();
    void HEURESCValidate();
    void JvMonthCalendar1Click();

    // --- Export -------------------------------------------------------------
    void BTN_COPYExecute();
    // A notice shown in the status bar, for a while; a hidden bar shows for
    // as long.
    void ShowStatusNotice(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRegions();
    void buildFilePanel(QWidget *parent);
    void buildEditorArea(QWidget *parent);
    void makeOptionalPanels();
    void buildAgenda(QWidget *parent);
    void connectAgenda();
    void buildPhraseLists(QWidget *parent);
    void sizePhraseLists();
    int m_phraseListWidth = 132; // the five first lists' width, a sixth of the window's once resized
    void showAgenda(bool shown);
    void showPhraseLists(bool shown);
    // Where the optional panels go when made.
    QBoxLayout *m_agendaLayout = nullptr;
    QBoxLayout *m_phraseListsLayout = nullptr;
    // The agenda's time, asked for before the agenda was made.
    QDateTime m_agendaTime;
    void showAgendaAt(const QDateTime &time);
    // The items and text of a list of the optional panels, kept until the
    // list is made.
    struct HeldList {
        QStringList items;
        QString text;
    };
    QHash<const void *, HeldList> m_heldLists;
    void holdDesignLists();
    QStringList regionListItems(const TMadeOnUse<TJvComboBox> &list) const;
    void setRegionListItems(TMadeOnUse<TJvComboBox> &list, const QStringList &items);
    void showFirstItem(TMadeOnUse<TJvComboBox> &list);
    void takeHeldList(TMadeOnUse<TJvComboBox> &list);
    void buildCommands();
    void buildMenus();
    void assignImages();
    void connectEditingCommands();
    void connectPhraseLists();
    void connectPhraseListControls();
    void nameOptionalPanels();
    void connectSnippets();
    void nameControls();
    void updateEditingCommands();
    void updateFormatMarks();
    QAction *command(const char *name, const QString &category, const QString &caption,
                     const QKeySequence &shortcut = QKeySequence(), const QString &hint = QString());
    QAction *menuItem(QObject *owner, const char *name, const QString &caption,
                      const QKeySequence &shortcut = QKeySequence());
    void attachPopup(QWidget *widget, QMenu *menu);
    bool routeKey(QKeyEvent *event);
    bool pressButtonByLetter(QKeyEvent *event);
    void openContextMenuByKey(QWidget *focus);
    bool findInMenu(QMenu *menu, const QKeySequence &key, QAction **found) const;

    QString m_editorFile;
    FileStamp m_editorFileStamp;
    QHash<QWidget *, QMenu *> m_popups;  // context menu of each control
    void loadSettings();
    static QString messageFolder();
    // The message folder's list, read while the window is built; taken by
    // the settings load.
    std::unique_ptr<TFileListAhead> m_filesAhead;
    void saveSettingsQuietlyAfterFirstFailure(const std::function<void()> &save);
    bool m_settingsWriteFailureReported = false;

    // One value of the settings file as the window holds it.
    struct SettingsValue {
        QString section, key, text;
    };
    QList<SettingsValue> settingsValues();
    void rememberSettingsAsStarted();
    void writeChangedSettings();
    // The settings values as this copy started with them: only those it
    // changed since are written, the others keep what is on disk.
    QHash<QString, QString> m_settingsAtStart;

    // A list kept in a side file.
    struct SideList {
        TSideFile file;
        std::function<QStringList()> items;
        std::function<void(const QStringList &)> setItems;
        int phraseList = -1; // the phrase list's index, when it is one
    };
    std::vector<SideList> m_sideLists;
    void buildSideLists();
    void saveSideList(SideList &list, QStringList &failures, QStringList &notes);
    void savePhraseList(TJvComboBox *list);
    void saveAll(bool closing);
    QRect m_normalGeometry;
    bool m_shownOnce = false;
    bool m_adjustingState = false;
    bool m_frameMeasured = false;
    // Keeps the whole window, frame included, on the screen's work area.
    void keepOnScreen();
    int m_filePanelWidth = 169;
};
