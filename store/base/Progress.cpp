/*
 * Keeps the installed display callbacks and the last task text in file-local globals; each setter
 * forwards only when its callback is set, so before any install only the task text is kept.
 */
#include "store/base/Progress.h"

#include <QCoreApplication>

namespace corvanel
{

namespace
{
ProgressDisplay g_display;
QString g_task;
} // namespace

void InstallProgressDisplay(ProgressDisplay display)
{
    g_display = std::move(display);
}

void SetProgressTask(const QString &task)
{
    // The stored text carries the dots: task "Importing" is read back as "Importing...".
    g_task = task + QStringLiteral("...");
    if (g_display.setTask)
        g_display.setTask(g_task);
    QCoreApplication::processEvents();
}

void SetProgressAnalysis(const QString &text)
{
    if (g_display.setAnalysis)
        g_display.setAnalysis(text);
}

void SetProgressCases(const QString &text)
{
    if (g_display.setCases)
        g_display.setCases(text);
}

void SetProgressAnalysisLabel(const QString &label)
{
    if (g_display.setAnalysisLabel)
        g_display.setAnalysisLabel(label);
}

void ShowProgress(bool visible)
{
    if (g_display.show)
        g_display.show(visible);
}

QString CurrentProgressTask()
{
    return g_task;
}

} // namespace corvanel
