#pragma once
// The progress of a walk over all cases in the main window's status bar: the progress bar
// ProgressBar1 with the record count as its scale, a Cancel button beside it and the hourglass
// cursor, shown while the object lives. Window events run at most every 50 ms; meanwhile the
// user's input reaches only the Cancel button (Esc cancels too), so no other command can run
// in the middle of a walk.

#include "workspace/coding/CodeOperations.h"

#include <QElapsedTimer>
#include <QPointer>

class QProgressBar;
class QPushButton;
class QStatusBar;

namespace corvanel
{

class WalkProgressBar
{
  public:
    WalkProgressBar(QProgressBar *bar, QStatusBar *statusBar);
    ~WalkProgressBar();
    WalkProgressBar(const WalkProgressBar &) = delete;
    WalkProgressBar &operator=(const WalkProgressBar &) = delete;

    // The callback for the walk: false once Cancel was pressed or AbortRequested is set.
    WalkProgress callback();

  private:
    class InputGate;
    bool step(int done, int total);
    InputGate *m_gate = nullptr;
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_cancel;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};

// Tells the user how a walk ended when it did not reach the end: the failure in an error box, a
// cancel in a message with what was done. True when the walk was complete.
bool ReportWalkEnd(const WalkResult &result);

} // namespace corvanel
