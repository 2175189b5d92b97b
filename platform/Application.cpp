#include "platform/Application.h"

#include "lib/kx32_ini.h"
#include "platform/Errors.h"
#include "platform/PopupMenu.h"
#include "platform/ProgramStyle.h"

#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    LoadQtTranslation();
}

bool TApplication::LoadQtTranslation()
{
    // The program speaks French, and so do the toolkit's own dialogs, buttons
    // and context menus when its French catalogue is installed; without it
    // they stay in English.
    auto *translator = new QTranslator(this);
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void ShowUncaught(const std::exception *error)
{
    ShowDefaultError(error ? ExceptionMessage(*error) : QStringLiteral("Erreur inconnue"));
}

bool TApplication::ApplyStyle(const QString &styleName)
{
    const QString resource = QStringLiteral(":/resources/%1.qss").arg(QString(styleName).remove(QLatin1Char(' ')).toLower());
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs().message(TMsgDlgType::mtError, ApplicationTitle(),
                          QStringLiteral("Style '%1' non trouvé").arg(styleName));
        return false;
    }
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(ProgramStyle(MenuMarksStyle(fusion)));
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0xE9, 0xE1, 0xF2));
    pal.setColor(QPalette::WindowText, QColor(0x2E, 0x1A, 0x47));
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    pal.setColor(QPalette::AlternateBase, QColor(0xF3, 0xEE, 0xF8));
    pal.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
    pal.setColor(QPalette::Button, QColor(0xD6, 0xC6, 0xEA));
    pal.setColor(QPalette::ButtonText, QColor(0x2E, 0x1A, 0x47));
    pal.setColor(QPalette::Highlight, QColor(0x8E, 0x5B, 0xC7));
    pal.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    pal.setColor(QPalette::ToolTipBase, QColor(0xF7, 0xF2, 0xFC));
    pal.setColor(QPalette::ToolTipText, QColor(0x2E, 0x1A, 0x47));
    QApplication::setPalette(pal);
    // The window's type is the program's: its dialogs, menus and drawn
    // images use it too, and no other face is looked up at start.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    QApplication::setFont(font);
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
