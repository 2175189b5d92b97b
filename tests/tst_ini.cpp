// Settings file access, integer rules, list splitting and notice texts.
#include "TestSupport.h"

#include "lib/kx32_ini.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

// Qt Test runs each private slot as one test case; a slot whose name ends in _data fills a table
// of rows, and the slot of the same name without that suffix runs once per row, reading its
// columns with QFETCH.
class TestIni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void iniFileName_data();
    void iniFileName();
    void appDirKeepsLetterCase();
    void readInt_data();
    void readInt();
    void readBool_data();
    void readBool();
    void writesBooleansAsDigitsAndIgnoresCase();
    void firstOfTwoEqualKeysIsRead();
    void longValuesAreCut();
    void refusedWriteRaises();
    void writeKeepsOtherEntries();
    void splitStr_data();
    void splitStr();
    void formPosClamps();
    void formPosIgnoresShortOrBadValues();
    void formPosKeepsTheWindowReachable_data();
    void formPosKeepsTheWindowReachable();
    void checkItemsRoundTrip();
    void reportText_data();
    void reportText();
    void defaultErrorFinalDot_data();
    void defaultErrorFinalDot();
    void notices();
};

// Each row maps an executable path to the expected settings path, base name and title; only the
// last extension is replaced by .INI, so "/x/CAUSE.LIN.exe" gives "/x/CAUSE.LIN.INI" and base
// "CAUSE.LIN", while the title for that row is "Cause".
void TestIni::iniFileName_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("title");
    QTest::newRow("no extension") << "/opt/Apps/causelin" << "/opt/Apps/causelin.INI" << "causelin" << "causelin";
    QTest::newRow("extension replaced") << "/opt/app/Causelin.EXE" << "/opt/app/Causelin.INI" << "Causelin" << "Causelin";
    QTest::newRow("dot in folder") << "/opt/my.app/causelin" << "/opt/my.app/causelin.INI" << "causelin" << "causelin";
    QTest::newRow("two dots") << "/x/CAUSE.LIN.exe" << "/x/CAUSE.LIN.INI" << "CAUSE.LIN" << "Cause";
}

// The library reads the executable path through this override; the last call undoes it before the
// next row sets its own.
void TestIni::iniFileName()
{
    QFETCH(QString, exe);
    SetExePathOverride(exe);
    QFETCH(QString, ini);
    QCOMPARE(GetIniFileName(), ini);
    QFETCH(QString, base);
    QCOMPARE(GetExeBaseName(), base);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(), title);
    SetExePathOverride(QString());
}

void TestIni::appDirKeepsLetterCase()
{
    // Lower-casing the folder would point elsewhere on a case-sensitive file system.
    SetExePathOverride(QStringLiteral("/Home/User/Mes Modèles/causelin"));
    // The folder is returned with a trailing slash and with its letters and accents exactly as
    // given.
    QCOMPARE(GetAppDir(), QStringLiteral("/Home/User/Mes Modèles/"));
    SetExePathOverride(QString());
}

// IniReadInt accepts an optional sign, decimal digits, or hex after "$", "0x" or "0X" ("$1A" is
// 1*16 + 10 = 26); anything else, including a value beyond the int range such as 99999999999 or a
// sign with no digits, returns the default -99.
void TestIni::readInt_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-17" << -17;
    QTest::newRow("plus sign") << "+8" << 8;
    QTest::newRow("dollar hex") << "$1A" << 26;
    QTest::newRow("0x hex") << "0x1A" << 26;
    QTest::newRow("0X hex") << "0X1a" << 26;
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("digits then letters") << "12abc" << -99;
    QTest::newRow("word") << "douze" << -99;
    QTest::newRow("overflow") << "99999999999" << -99;
    QTest::newRow("lone sign") << "-" << -99;
}

void TestIni::readInt()
{
    // TempAppDir supplies the folder whose causelin.INI the Ini calls use, so each row starts from
    // its own file.
    TempAppDir app;
    QFETCH(QString, stored);
    IniWriteStr(QStringLiteral("S"), QStringLiteral("K"), stored);
    QFETCH(int, expected);
    QCOMPARE(IniReadInt(QStringLiteral("S"), QStringLiteral("K"), -99), expected);
    // A missing key and a missing section both fall back to the caller's default.
    QCOMPARE(IniReadInt(QStringLiteral("S"), QStringLiteral("missing"), -99), -99);
    QCOMPARE(IniReadInt(QStringLiteral("missing"), QStringLiteral("K"), 7), 7);
}

// Any stored integer other than 0 reads as true, 0 reads as false, and a word that is not an
// integer leaves the default untouched.
void TestIni::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("word keeps default true") << "oui" << true << true;
    QTest::newRow("word keeps default false") << "oui" << false << false;
}

void TestIni::readBool()
{
    TempAppDir app;
    QFETCH(QString, stored);
    IniWriteStr(QStringLiteral("S"), QStringLiteral("B"), stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QCOMPARE(IniReadBool(QStringLiteral("S"), QStringLiteral("B"), def), expected);
}

void TestIni::writesBooleansAsDigitsAndIgnoresCase()
{
    TempAppDir app;
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_A"), true);
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_B"), false);
    IniWriteInt(QStringLiteral("FORM"), QStringLiteral("Width"), 812);
    const QByteArray text = app.read(QStringLiteral("causelin.INI"));
    // Lines are key=value, with no space around the sign.
    QVERIFY(text.contains("\nchk_A=1"));
    QVERIFY(text.contains("\nchk_B=0"));
    QVERIFY(!text.contains(" ="));
    QVERIFY(!text.contains("true") && !text.contains("false"));
    // Section and key names match regardless of letter case: "form"/"WIDTH" finds the value
    // written under "FORM"/"Width".
    QCOMPARE(IniReadInt(QStringLiteral("form"), QStringLiteral("WIDTH"), 600), 812);
    // Writing under another letter case replaces the same entry.
    IniWriteInt(QStringLiteral("Form"), QStringLiteral("WIDTH"), 640);
    QCOMPARE(IniReadInt(QStringLiteral("FORM"), QStringLiteral("Width"), 600), 640);
    // Only one "640" in the file proves the entry was rewritten in place rather than added as a
    // second line.
    QCOMPARE(app.read(QStringLiteral("causelin.INI")).count("640"), 1);
}

void TestIni::firstOfTwoEqualKeysIsRead()
{
    TempAppDir app;
    // The file uses CRLF line ends, and "K" and "k" are the same key because case is ignored; the
    // first one in the section wins.
    app.write(QStringLiteral("causelin.INI"), "[S]\r\nK=first\r\nk=second\r\n[T]\r\nX=1\r\n");
    QCOMPARE(IniReadStr(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("first"));
    // A write leaves one entry with the new value; the rest of the file stays.
    IniWriteStr(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
    QCOMPARE(IniReadStr(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("new"));
    QCOMPARE(IniReadInt(QStringLiteral("T"), QStringLiteral("X"), 0), 1);
    // The duplicate line is gone after the write, not only shadowed.
    QVERIFY(!app.read(QStringLiteral("causelin.INI")).contains("second"));
}

void TestIni::longValuesAreCut()
{
    TempAppDir app;
    IniWriteStr(QStringLiteral("S"), QStringLiteral("long"), QString(3000, QLatin1Char('x')));
    // A 3000-character value comes back cut to 2047 characters.
    QCOMPARE(IniReadStr(QStringLiteral("S"), QStringLiteral("long"), QString()).size(), 2047);
    IniWriteStr(QStringLiteral("S"), QStringLiteral("accents"), QStringLiteral("Chère madame, été"));
    // Accented text round-trips unchanged through the settings file.
    QCOMPARE(IniReadStr(QStringLiteral("S"), QStringLiteral("accents"), QString()), QStringLiteral("Chère madame, été"));
}

void TestIni::refusedWriteRaises()
{
    TempAppDir app;
    // A plain file named notafolder sits where the executable's folder would be, so causelin.INI
    // cannot be created beneath it.
    app.write(QStringLiteral("notafolder"), "x");
    SetExePathOverride(app.file(QStringLiteral("notafolder/causelin")));
    try {
        IniWriteInt(QStringLiteral("S"), QStringLiteral("K"), 1);
        QFAIL("no error raised");
    } catch (const EError &e) {
        // The EError message names the full path of the settings file that could not be written.
        QCOMPARE(e.Message(), QStringLiteral("Impossible d'écrire dans %1").arg(app.file(QStringLiteral("notafolder/causelin.INI"))));
    }
}

void TestIni::writeKeepsOtherEntries()
{
    TempAppDir app;
    // Two sections exist; rewriting a key in one must leave the other section's entries readable.
    app.write(QStringLiteral("causelin.INI"), "[PANEL]\r\nWidth=200\r\n[FONT]\r\nSIZE=12\r\n");
    IniWriteInt(QStringLiteral("PANEL"), QStringLiteral("Width"), 250);
    QCOMPARE(IniReadInt(QStringLiteral("PANEL"), QStringLiteral("Width"), 0), 250);
    QCOMPARE(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 0), 12);
    // No temporary file is left beside the settings file.
    QCOMPARE(QDir(app.path()).entryList(QDir::Files), QStringList{QStringLiteral("causelin.INI")});
}

// SplitStr drops one empty item at the end only: a trailing separator adds nothing, but a leading
// or doubled separator yields an empty item; empty text gives no items, an empty separator returns
// the whole text, and a separator may span several characters.
void TestIni::splitStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("geometry") << "12:40:800:560" << ":" << QStringList{"12", "40", "800", "560"};
    QTest::newRow("trailing separator") << "a:" << ":" << QStringList{"a"};
    QTest::newRow("leading separator") << ":a" << ":" << QStringList{"", "a"};
    QTest::newRow("two in a row") << "a::b" << ":" << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << ":" << QStringList{};
    QTest::newRow("empty separator") << "abc" << "" << QStringList{"abc"};
    QTest::newRow("long separator") << "a<>b<>" << "<>" << QStringList{"a", "b"};
}

void TestIni::splitStr()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, items);
    QCOMPARE(SplitStr(text, separator), items);
}

// Positions are stored as "x:y:width:height" under section "causelin" with the widget's object
// name as key.
void TestIni::formPosClamps()
{
    TempAppDir app;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setGeometry(10, 20, 300, 200);

    // Nothing stored: the window stays where it is.
    LoadFormPos(&form);
    QCOMPARE(form.geometry(), QRect(10, 20, 300, 200));

    // With a 1920x1040 work area this stores "1970:-5:2020:1140": x is pulled back to 1920 - 300 =
    // 1620 using the old width, y -5 becomes 0, and the size is cut to 1920x1040.
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"),
                QStringLiteral("%1:-5:%2:%3").arg(work.width() + 50).arg(work.width() + 100).arg(work.height() + 100));
    LoadFormPos(&form);
    QCOMPARE(form.x(), work.width() - 300); // the width before it was changed
    QCOMPARE(form.y(), 0);
    QCOMPARE(form.width(), work.width());
    QCOMPARE(form.height(), work.height());

    // Saving writes the same colon format back, and the read with other letter cases shows it
    // lands in the same entry.
    SaveFormPos(&form);
    QCOMPARE(IniReadStr(QStringLiteral("CAUSELIN"), QStringLiteral("form1"), QString()),
             QStringLiteral("%1:0:%2:%3").arg(form.x()).arg(work.width()).arg(work.height()));
}

void TestIni::formPosIgnoresShortOrBadValues()
{
    TempAppDir app;
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setGeometry(10, 20, 300, 200);
    // Fewer than four fields: nothing is applied and the geometry stays as set.
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QStringLiteral("50:60:70"));
    LoadFormPos(&form);
    QCOMPARE(form.geometry(), QRect(10, 20, 300, 200));

    // A field that is not an integer stops the load there; earlier ones stay applied.
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QStringLiteral("50:6x:400:300"));
    // "6x" is not an integer, so LoadFormPos throws EConvertError after x has already been set to
    // 50, leaving the size at 300x200.
    QVERIFY_THROWS_EXCEPTION(EConvertError, LoadFormPos(&form));
    QCOMPARE(form.x(), 50);
    QCOMPARE(form.size(), QSize(300, 200));
}

void TestIni::formPosKeepsTheWindowReachable_data()
{
    // Expected rows depend on the primary screen's work area and the style's title bar height, so
    // they are computed at run time.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected");
    // A window of no width or height would never be seen: the value is ignored.
    QTest::newRow("all negative") << "-300:-50:-20:-20" << QRect(10, 20, 300, 200);
    QTest::newRow("zero width") << "50:60:0:300" << QRect(10, 20, 300, 200);
    QTest::newRow("negative height") << "50:60:400:-1" << QRect(10, 20, 300, 200);
    // The title bar stays on the work area.
    QTest::newRow("top far below") << "50:99999:400:300" << QRect(50, work.height() - titleBar, 400, 300);
    QTest::newRow("top at the limit") << QStringLiteral("50:%1:400:300").arg(work.height() - titleBar)
                                      << QRect(50, work.height() - titleBar, 400, 300);
}

void TestIni::formPosKeepsTheWindowReachable()
{
    QFETCH(QString, stored);
    QFETCH(QRect, expected);
    // Each row gets a fresh settings folder and a fresh widget at 10,20 size 300x200, so rows
    // cannot affect one another.
    TempAppDir app;
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setGeometry(10, 20, 300, 200);
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), stored);
    LoadFormPos(&form);
    QCOMPARE(form.geometry(), expected);
}

void TestIni::checkItemsRoundTrip()
{
    TempAppDir app;
    QWidget form;
    // Only actions whose names start with "chk" in any letter case are saved and restored;
    // "AfficherMAXI" is checkable but must not reach the file.
    auto *a = new QAction(&form);
    a->setObjectName(QStringLiteral("chk_AGENDA"));
    a->setCheckable(true);
    auto *b = new QAction(&form);
    b->setObjectName(QStringLiteral("CHK_Other"));
    b->setCheckable(true);
    b->setChecked(true);
    auto *ignored = new QAction(&form);
    ignored->setObjectName(QStringLiteral("AfficherMAXI"));
    ignored->setCheckable(true);
    int triggered = 0;
    // Counts handler runs, so the test can show that loading changes the mark without emitting
    // triggered.
    QObject::connect(a, &QAction::triggered, [&] { ++triggered; });

    LoadCheckItems(&form); // no section: marks stay
    QVERIFY(!a->isChecked() && b->isChecked());
    SaveCheckItems(&form);
    QVERIFY(!app.read(QStringLiteral("causelin.INI")).contains("AfficherMAXI"));

    // The key is written as "chk_agenda" and still restores "chk_AGENDA", because key lookup
    // ignores case.
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_agenda"), true);
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("CHK_Other"), false);
    LoadCheckItems(&form);
    QVERIFY(a->isChecked() && !b->isChecked());
    QCOMPARE(triggered, 0); // restoring a mark runs no handler
}

// The report is the head, the number, "\n\rPROCEDURE: " and the procedure only when one is given,
// then "\n\r\n\r" and the error text; with no procedure, 254 and "e" give head +
// "254\n\r\n\r\n\re". Lines end in "\n\r", not CRLF.
void TestIni::reportText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("*** Détection d'une erreur non bloquante ***\n\r\n\rLIGNE:");
    QTest::newRow("with procedure") << 340 << "TForm1.ChargeMessage(NomFichier : string);" << "x"
                                    << head + "340\n\rPROCEDURE: TForm1.ChargeMessage(NomFichier : string);\n\r\n\rx";
    QTest::newRow("no procedure") << 254 << "" << "e" << head + "254\n\r\n\r\n\re";
    QTest::newRow("empty error") << 474 << "p" << "" << head + "474\n\rPROCEDURE: p\n\r\n\r";
    QTest::newRow("negative") << -3 << "" << "e" << head + "-3\n\r\n\r\n\re";
}

void TestIni::reportText()
{
    QFETCH(int, number);
    QFETCH(QString, procedure);
    QFETCH(QString, error);
    QFETCH(QString, expected);
    QCOMPARE(ErrorReportText(number, error, procedure), expected);

    // ScriptedDialogs records each dialog's type, caption and text instead of showing it;
    // ReportError must produce one warning carrying exactly the report text.
    ScriptedDialogs dialogs;
    ReportError(number, EError(error), procedure);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].type, TMsgDlgType::mtWarning);
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Avertissement"));
    QCOMPARE(dialogs.messages[0].text, expected);
}

// A dot is added after a letter, accented or not, or after "/", but not after a dot, "!", a space,
// a line break or ")"; an empty message stays empty.
void TestIni::defaultErrorFinalDot_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc" << "abc.";
    QTest::newRow("dot") << "Error appending RTF data." << "Error appending RTF data.";
    QTest::newRow("exclamation") << "Vide !" << "Vide !";
    QTest::newRow("space") << "abc " << "abc ";
    QTest::newRow("line break") << "abc\r\n" << "abc\r\n";
    QTest::newRow("closing parenthesis") << "hors limites (-1)" << "hors limites (-1)";
    QTest::newRow("slash") << "a/" << "a/.";
    QTest::newRow("accent") << "été" << "été.";
    QTest::newRow("empty") << "" << "";
}

void TestIni::defaultErrorFinalDot()
{
    TempAppDir app;
    ScriptedDialogs dialogs;
    QFETCH(QString, message);
    ShowDefaultError(message);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].type, TMsgDlgType::mtError);
    // The caption is "causelin", the same name the settings file takes in these tests.
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("causelin"));
    QFETCH(QString, shown);
    QCOMPARE(dialogs.messages[0].text, shown);
}

// The four helpers are recorded in call order; MsgShow must return true for a confirmation under
// ScriptedDialogs, and ShowMessage uses mtCustom with the "causelin" caption.
void TestIni::notices()
{
    TempAppDir app;
    ScriptedDialogs dialogs;
    MsgInfo(QStringLiteral("i"));
    MsgWarning(QStringLiteral("w"));
    QVERIFY(MsgShow(QStringLiteral("c"), TMsgDlgType::mtConfirmation));
    ShowMessage(QStringLiteral("plain"));
    QCOMPARE(dialogs.messages.size(), 4);
    const QStringList captions = {dialogs.messages[0].caption, dialogs.messages[1].caption,
                                  dialogs.messages[2].caption, dialogs.messages[3].caption};
    QCOMPARE(captions, (QStringList{"Informations", "Avertissement", "Confirmer", "causelin"}));
    QCOMPARE(dialogs.messages[3].type, TMsgDlgType::mtCustom);
    QCOMPARE(dialogs.texts(), (QStringList{"i", "w", "c", "plain"}));
}

// QTEST_MAIN builds the application object that QWidget and QApplication::style() need; the moc
// include is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestIni)
#include "tst_ini.moc"
