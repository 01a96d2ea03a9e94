#include "store/base/Guard.h"

#include "platform/text/AppError.h"
#include "store/base/Prompts.h"

#include <exception>

namespace corvanel
{

bool RunGuarded(const QString &window, const QString &handler, const std::function<void()> &body)
{
    const QString where = QStringLiteral("Error in ") + window + QLatin1Char('.') + handler;
    try {
        body();
        return true;
    } catch (const AppError &e) {
        // A layer's error says what went wrong: it follows on a line of its own.
        ShowErrorBox(e.message().isEmpty() ? where : where + QLatin1Char('\n') + e.message());
        return false;
    } catch (...) {
        ShowErrorBox(where);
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
