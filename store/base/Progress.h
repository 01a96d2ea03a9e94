#pragma once
// The progress of long tasks (imports, exports). The project store's tasks report here; the
// progress window TProgress2 installs itself as the display. Without a display the calls only
// keep the texts.

#include <QString>

#include <functional>

namespace corvanel
{

struct ProgressDisplay {
    std::function<void(const QString &task)> setTask;     // status row
    std::function<void(const QString &text)> setAnalysis; // "Number of analysis:" row
    std::function<void(const QString &text)> setCases;    // "Number of cases:" row
    std::function<void(bool visible)> show;
    // The label of the first row ('' gives back the window's own "Number of analysis:").
    std::function<void(const QString &label)> setAnalysisLabel;
};

void InstallProgressDisplay(ProgressDisplay display);

// Sets the status to task + "..." and lets pending window events run.
void SetProgressTask(const QString &task);
void SetProgressAnalysis(const QString &text);
void SetProgressCases(const QString &text);
void SetProgressAnalysisLabel(const QString &label);
void ShowProgress(bool visible);

// The last status shown (for tests and for windows that read it back).
QString CurrentProgressTask();

} // namespace corvanel
