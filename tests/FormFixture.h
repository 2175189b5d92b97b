#pragma once
// A main window started in a temporary application folder, with every dialog
// answered by a script.
#include "TestSupport.h"

#include "platform/Dialogs.h"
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
