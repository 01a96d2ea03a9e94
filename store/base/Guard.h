#pragma once
// Handlers that catch their failures: the body runs, and any exception it throws is shown
// as "Error in <Window>.<Handler>" (for example "Error in SearchDlg.FormActivate").

#include <QString>

#include <functional>

namespace corvanel
{

// Runs body; on an exception shows the error message for window.handler and returns false.
// The message of an AppError (every layer's error) follows on a second line.
bool RunGuarded(const QString &window, const QString &handler, const std::function<void()> &body);

// Runs body and swallows any exception (screen refreshes).
void RunQuietly(const std::function<void()> &body);

// The trace hook some handlers call; it records nothing.
inline void DebugTrace(const QString &) {}

} // namespace corvanel
