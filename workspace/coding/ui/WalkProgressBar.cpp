/*
 * Shows a walk's progress and lets the user stop it. The constructor puts up the wait cursor,
 * resets the bar, adds a Cancel button to the status bar and installs an application-wide event
 * filter, and the destructor undoes each of these. The walk calls the function from callback(),
 * which updates the bar and processes window events, then tells the walk whether to go on. The
 * gate and the button share m_cancelled through a pointer, so either can stop the walk.
 */
#include "workspace/coding/ui/WalkProgressBar.h"

#include "store/base/Globals.h"
#include "store/base/Prompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace corvanel
{

// Swallows the user's input while a walk runs, but for the Cancel button; Esc cancels.
class WalkProgressBar::InputGate : public QObject
{
  public:
    InputGate(QPushButton *cancel, bool *cancelled) : m_cancel(cancel), m_cancelled(cancelled) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                *m_cancelled = true;
            // Every key press is swallowed, Esc included; Esc also sets the flag.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Clicks pass only to the Cancel button; with no button, m_cancel is null and every
            // click is swallowed.
            return watched != m_cancel;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            // Paint, timer and other events pass, so the window still redraws during
            // processEvents.
            return false;
        }
    }

  private:
    QPointer<QPushButton> m_cancel;
    bool *m_cancelled;
};

WalkProgressBar::WalkProgressBar(QProgressBar *bar, QStatusBar *statusBar) : m_bar(bar)
{
    // Cleared so that a request left over from earlier does not stop this walk at its first step.
    AbortRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_bar) {
        // A placeholder scale until the first step gives the real total.
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
        m_bar->show();
    }
    if (statusBar) {
        m_cancel = new QPushButton(QApplication::translate("corvanel::WalkProgressBar", "Cancel"), statusBar);
        m_cancel->setObjectName(QStringLiteral("WalkCancelBtn"));
        // The button is the connection's context, so the connection ends with the button.
        QObject::connect(m_cancel, &QPushButton::clicked, m_cancel, [this] { m_cancelled = true; });
        statusBar->addPermanentWidget(m_cancel);
        m_cancel->show();
    }
    m_gate = new InputGate(m_cancel, &m_cancelled);
    qApp->installEventFilter(m_gate);
    m_sinceEvents.start();
}

WalkProgressBar::~WalkProgressBar()
{
    // The filter is removed before the gate is deleted, so no event reaches a freed filter.
    qApp->removeEventFilter(m_gate);
    delete m_gate;
    if (m_bar)
        m_bar->hide();
    // If the status bar already deleted the button, the QPointer is null and this deletes nothing.
    delete m_cancel;
    QApplication::restoreOverrideCursor();
    AbortRequested = false;
}

WalkProgress WalkProgressBar::callback()
{
    // The lambda captures this, so it must not be called after this object is gone.
    return [this](int done, int total) { return step(done, total); };
}

bool WalkProgressBar::step(int done, int total)
{
    // Example: after 30 ms at 5 of 100, the bar stays as it is and only the flags are read; the
    // last case always updates.
    if (m_sinceEvents.elapsed() >= 50 || done == total) {
        if (m_bar) {
            // qMax keeps an empty walk (total 0) from getting the range 0..0.
            m_bar->setRange(0, qMax(1, total));
            m_bar->setValue(done);
        }
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_cancelled && !AbortRequested;
}

bool ReportWalkEnd(const WalkResult &r)
{
    // A failure is reported ahead of a cancel.
    if (!r.error.isEmpty()) {
        ShowErrorBox(
            QApplication::translate("corvanel::WalkProgressBar",
                                    "The work stopped at case %1 of %2: %3\n%4 documents had been changed; "
                                    "the others are as they were.")
                .arg(r.visited + 1)
                .arg(r.total)
                .arg(r.error)
                .arg(r.documentsChanged));
        return false;
    }
    if (r.cancelled) {
        Prompts::instance().messageBox(
            QApplication::translate(
                "corvanel::WalkProgressBar",
                "Cancelled after %1 of %2 cases: %3 documents had been changed; the others are "
                "as they were.")
                .arg(r.visited)
                .arg(r.total)
                .arg(r.documentsChanged));
        return false;
    }
    return true;
}

} // namespace corvanel
