/*
 * Shows progress while a walk over cases runs and lets the user stop it. The constructor sets a
 * wait cursor, shows the bar and adds a Cancel button to the status bar. The destructor hides the
 * bar, removes the button and restores the cursor, so one object should span exactly one walk. The
 * walk calls the callback after cases; step redraws at most every 50 ms and returns false once the
 * user cancelled or AbortRequested is set. ReportWalkEnd then tells the user how a stopped walk
 * ended.
 */
#include "workspace/WalkProgressBar.h"

#include "store/Globals.h"
#include "store/Prompts.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace corvanel {

WalkProgressBar::WalkProgressBar(QProgressBar *bar, QStatusBar *statusBar) : m_bar(bar)
{
    // A leftover abort request from an earlier walk would stop this one at its first step.
    AbortRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_bar) {
        // Range 0..1 at value 0 shows an empty bar until the first step gives the real total.
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
        m_bar->show();
    }
    if (statusBar) {
        m_cancel = new QPushButton(QApplication::translate("corvanel::WalkProgressBar", "Cancel"), statusBar);
        m_cancel->setObjectName(QStringLiteral("WalkCancelBtn"));
        // The button is deleted with this object, so its click handler goes with it.
        QObject::connect(m_cancel, &QPushButton::clicked, m_cancel, [this] { m_cancelled = true; });
        statusBar->addPermanentWidget(m_cancel);
        m_cancel->show();
    }
    m_sinceEvents.start();
}

WalkProgressBar::~WalkProgressBar()
{
    if (m_bar)
        m_bar->hide();
    // Deleting the button also removes it from the status bar.
    delete m_cancel;
    // This pops the cursor pushed in the constructor; the pushes and pops must pair up.
    QApplication::restoreOverrideCursor();
    AbortRequested = false;
}

WalkProgress WalkProgressBar::callback()
{
    // The returned function calls back into this object and must not be called after it is
    // destroyed.
    return [this](int done, int total) { return step(done, total); };
}

bool WalkProgressBar::step(int done, int total)
{
    // The last step is always drawn, even within 50 ms of the previous one.
    if (m_sinceEvents.elapsed() >= 50 || done == total) {
        if (m_bar) {
            // qMax keeps the range from being 0..0, which QProgressBar shows as a busy indicator
            // instead of a fill.
            m_bar->setRange(0, qMax(1, total));
            m_bar->setValue(done);
        }
        // Processing events here is what delivers the Cancel click and redraws the bar during the
        // walk.
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    // Returning false asks the walk to stop.
    return !m_cancelled && !AbortRequested;
}

bool ReportWalkEnd(const WalkResult &r)
{
    if (!r.error.isEmpty()) {
        // `visited` counts finished cases, so the failing one is visited + 1: with 4 visited of
        // 10, it reads "case 5 of 10".
        ShowErrorBox(QApplication::translate("corvanel::WalkProgressBar",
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
            QApplication::translate("corvanel::WalkProgressBar",
                                    "Cancelled after %1 of %2 cases: %3 documents had been changed; the others are "
                                    "as they were.")
                .arg(r.visited)
                .arg(r.total)
                .arg(r.documentsChanged));
        return false;
    }
    // True only when the walk ran to its end.
    return true;
}

} // namespace corvanel
