// Causelin: formatted reply templates, filled in and copied as e-mail content.
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "ui/Unit1.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri"));
    TForm1 form;
    form.show();
    return app.exec();
}
