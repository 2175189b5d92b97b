#pragma once
// The application object: errors that no handler caught are stopped here,
// once, and shown in the default error box; the program goes on.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Installs the toolkit's French texts (standard dialogs, buttons, context
    // menus). False when the catalogue is not installed.
    bool LoadQtTranslation();

    // Applies the visual style carried as a resource; on failure shows
    // "Style '%s' non trouvé" and keeps the default look.
    static bool ApplyStyle(const QString &styleName);
};

// Runs a piece of work the way the event loop runs a handler: an escaping
// error is shown in the default error box. Returns false when one escaped.
template <typename F>
bool RunGuarded(F &&work);

void ShowUncaught(const std::exception *error);

template <typename F>
bool RunGuarded(F &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        ShowUncaught(&e);
    } catch (...) {
        ShowUncaught(nullptr);
    }
    return false;
}
