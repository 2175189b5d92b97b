// Causelin: formatted reply templates, filled in and copied as e-mail content.
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/SingleInstance.h"
#include "ui/Unit1.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // Started again from the same folder: the running window comes forward.
    TSingleInstance instance(GetAppDir());
    if (instance.HandOver())
        return 0;
    TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri"));
    TForm1 form;
    QObject::connect(&instance, &TSingleInstance::Activated, &form, [&form] { BringToFront(&form); });
    form.show();
    return app.exec();
}
