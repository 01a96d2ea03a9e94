/*
 * Holds the one Prompts service in a function-local static that starts as a silent
 * ScriptedPrompts; install swaps it and hands the old one back. ScriptedPrompts takes answers from
 * its queues in order and records each caption asked, so a test can check both.
 */
#include "store/base/Prompts.h"

#include "analysis/numeric/Probability.h"

namespace corvanel
{

namespace
{
std::unique_ptr<Prompts> &current()
{
    // Built on first use, so instance() has a service even before any install.
    static std::unique_ptr<Prompts> p = std::make_unique<ScriptedPrompts>();
    return p;
}
} // namespace

Prompts &Prompts::instance()
{
    return *current();
}

std::unique_ptr<Prompts> Prompts::install(std::unique_ptr<Prompts> prompts)
{
    std::unique_ptr<Prompts> old = std::move(current());
    // A null argument restores a fresh silent default instead of leaving no service.
    current() = prompts ? std::move(prompts) : std::make_unique<ScriptedPrompts>();
    // The numeric library reports its failures (the chi-square probability's) to the user
    // through the service in place.
    ProbabilityErrorReport = [](const std::string &text) {
        // The service is looked up at each report, so later installs apply without resetting this
        // callback.
        Prompts::instance().messageBox(QString::fromStdString(text));
    };
    return old;
}

bool ScriptedPrompts::confirmYesNo(const QString &message)
{
    // Only a scripted 1 gives true; 0, -1 and an empty queue give false.
    return confirmYesNoCancel(message) == 1;
}

int ScriptedPrompts::confirmYesNoCancel(const QString &message)
{
    questions.append(message);
    if (yesNoAnswers.empty())
        return 0;
    const int a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

QString ScriptedPrompts::openFileName(const QString &caption, const QString &folder, const QString &)
{
    questions.append(caption);
    folders.append(folder);
    if (fileAnswers.empty())
        return QString();
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return openFileName(caption, folder, filter);
}

QString ScriptedPrompts::folderName(const QString &caption, const QString &folder)
{
    return openFileName(caption, folder, QString());
}

bool ScriptedPrompts::inputText(const QString &caption, const QString &, QString &value)
{
    questions.append(caption);
    if (textAnswers.empty())
        return false;
    const QString a = textAnswers.front();
    textAnswers.pop_front();
    // A null string cancels and leaves value untouched; an empty non-null string is a real answer.
    if (a.isNull())
        return false;
    value = a;
    return true;
}

void ShowErrorBox(const QString &message)
{
    if (message.isEmpty())
        return;
    Prompts::instance().errorBox(message);
}

bool ConfirmYesNo(const QString &message)
{
    return Prompts::instance().confirmYesNo(message);
}

} // namespace corvanel
