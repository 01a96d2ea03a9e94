/*
 * Runs a callable with every exception caught: RunGuarded shows an error box naming window and
 * handler and reports success, while RunQuietly discards any failure.
 */
#include "store/Guard.h"

#include "store/Prompts.h"

#include <exception>

namespace corvanel {

bool RunGuarded(const QString &window, const QString &handler, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (...) {
        ShowErrorBox(QStringLiteral("Error in ") + window + QLatin1Char('.') + handler);
        return false;
    }
}

void RunQuietly(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace corvanel
