#pragma once
// A main window started in a temporary application folder, with every dialog
// answered by a script.
#include "TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "ui/Unit1.h"

#include <memory>

struct FormFixture {
    TempAppDir app;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // Puts a message file in the message folder before the window starts.
    void message(const QString &name, const QByteArray &rtf = "{\\rtf1\\ansi Bonjour\\par}")
    {
        app.write(QStringLiteral("RTF/") + name, rtf);
    }

    TForm1 *start(bool show = true)
    {
        form = std::make_unique<TForm1>();
        if (show) {
            form->show();
            if (!QTest::qWaitForWindowExposed(form.get()))
                qWarning("window not exposed");
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form.get()))
                qWarning("window not active");
        }
        return form.get();
    }

    void close()
    {
        if (form)
            form->close();
    }
};

// A message of one paragraph in the form the program's templates have.
inline QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 " + body + "\\par}";
}

// Clicks the file list's item with the given text, as a user would.
inline void clickFile(TForm1 *w, const QString &name, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    TJvFileListBox *list = w->JvFileListBox1;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->ItemText(i) == name) {
            const QRect r = list->RowRect(i);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no file %1").arg(name)));
}

// The plain text of a message file as the editor reads it.
inline QString diskText(const QString &path)
{
    TRichEdit editor;
    editor.LoadFromFile(path);
    return editor.Text();
}
