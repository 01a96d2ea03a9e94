#pragma once
// Every question, message and file choice the program puts to the user goes through one
// Prompts service, so that tests can script the answers. The windowed program installs the
// widget implementation at start-up; until then (and in tests without a screen) a silent one
// answers "No"/cancel and records the messages.

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

namespace corvanel
{

class Prompts
{
  public:
    virtual ~Prompts() = default;

    // An error box with an OK button, preceded by a beep.
    virtual void errorBox(const QString &message) = 0;
    // An information box with an OK button.
    virtual void messageBox(const QString &message) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirmYesNo(const QString &message) = 0;
    // A Yes/No/Cancel question: 1 Yes, 0 No, -1 Cancel.
    virtual int confirmYesNoCancel(const QString &message) = 0;
    // File pickers: '' when cancelled. filter in the form "Tables (*.dbf);;All files (*)".
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString folderName(const QString &caption, const QString &folder) = 0;
    // A line of text; false when cancelled.
    virtual bool inputText(const QString &caption, const QString &label, QString &value) = 0;

    static Prompts &instance();
    // Installs a service (the program's widget one, or a test's script); returns the old one.
    // From then on the numeric library's failure reports are shown as message boxes.
    static std::unique_ptr<Prompts> install(std::unique_ptr<Prompts> prompts);
};

// Answers from a script and records everything asked. Used by tests and as the silent default.
class ScriptedPrompts : public Prompts
{
  public:
    void errorBox(const QString &message) override { errors.append(message); }
    void messageBox(const QString &message) override { messages.append(message); }
    bool confirmYesNo(const QString &message) override;
    int confirmYesNoCancel(const QString &message) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    bool inputText(const QString &caption, const QString &label, QString &value) override;

    // Answers taken in order; when a queue is empty the answer is No / cancel.
    std::deque<int> yesNoAnswers;    // 1 Yes, 0 No, -1 Cancel
    std::deque<QString> fileAnswers; // '' cancels
    std::deque<QString> textAnswers; // a null QString cancels

    QStringList errors;
    QStringList messages;
    QStringList questions;
    QStringList folders; // the starting folder (or suggested file) of each file picker asked
};

// Shows an error box (beep first); nothing happens when the message is empty.
void ShowErrorBox(const QString &message);
// Asks a Yes/No question; true for Yes.
bool ConfirmYesNo(const QString &message);

} // namespace corvanel
