/*
 * Declares the windowed implementation of the Prompts interface, where each prompt is a modal Qt
 * dialog over the active window.
 */
#pragma once
// The windowed Prompts service: message boxes and file dialogs.

#include "store/base/Prompts.h"

namespace corvanel
{

class WidgetPrompts : public Prompts
{
  public:
    void errorBox(const QString &message) override;
    void messageBox(const QString &message) override;
    bool confirmYesNo(const QString &message) override;
    // Returns 1 for Yes, 0 for No and -1 for Cancel.
    int confirmYesNoCancel(const QString &message) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    bool inputText(const QString &caption, const QString &label, QString &value) override;
};

} // namespace corvanel
