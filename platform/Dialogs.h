#pragma once
// Every modal dialog of the program goes through one seam, so that tests can
// answer the dialogs and read what was shown.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Kinds of dialog, in the order used when a kind is passed as a value.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

struct SaveDialogOptions {
    QString title;
    QString initialDir;
    QString defaultExt;   // added when the chosen name has no extension
    QString fileName;     // the suggested name
    bool overwritePrompt = true;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // A modal box with one "OK" button, centred on the screen.
    virtual void message(TMsgDlgType type, const QString &caption, const QString &text) = 0;
    // The input query: caption, prompt line, one field with its default; false on cancel.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // The save dialog; false on cancel, otherwise fileName holds the chosen path.
    virtual bool saveDialog(const SaveDialogOptions &options, QString &fileName) = 0;
    // A question with "Oui" and "Non" ("Non" by default); true for "Oui".
    virtual bool question(const QString &caption, const QString &text) = 0;
};

// The seam in force (the Qt dialogs unless a test installed its own).
DialogSeam &Dialogs();
// Installs a seam (not owned); nullptr restores the Qt dialogs.
void SetDialogs(DialogSeam *seam);

// Captions of the dialog kinds, in French.
QString DialogCaption(TMsgDlgType type);

class QtDialogs : public DialogSeam {
public:
    void message(TMsgDlgType type, const QString &caption, const QString &text) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool saveDialog(const SaveDialogOptions &options, QString &fileName) override;
    bool question(const QString &caption, const QString &text) override;
};

// A seam that records every dialog and answers from scripts, for tests.
class ScriptedDialogs : public DialogSeam {
public:
    struct Message {
        TMsgDlgType type;
        QString caption;
        QString text;
    };
    struct Input {
        QString caption;
        QString prompt;
        QString defaultValue;
    };
    // Answer of an input query: the text, or cancel.
    struct Answer {
        bool ok = true;
        QString text;
    };

    QList<Message> messages;
    QList<Input> inputs;
    QList<SaveDialogOptions> saves;
    QList<Message> questions;     // asked questions (type mtConfirmation)

    QList<Answer> inputAnswers;   // consumed in order; when empty, queries are cancelled
    QStringList saveAnswers;      // consumed in order; an empty entry (or none left) cancels
    QList<bool> questionAnswers;  // consumed in order; none left answers "Non"
    std::function<void()> onMessage; // runs after each recorded message (optional)

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void message(TMsgDlgType type, const QString &caption, const QString &text) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool saveDialog(const SaveDialogOptions &options, QString &fileName) override;
    bool question(const QString &caption, const QString &text) override;

    void clear();
    QStringList texts() const;
};
