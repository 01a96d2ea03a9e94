/*
 * notify catches exceptions that escape Qt's event delivery and passes them to one static handler
 * or, while none is set, to the error box.
 */
#include "workspace/main/ui/Application.h"

#include "store/base/Prompts.h"

#include <stdexcept>

namespace corvanel
{

namespace
{
Application::ExceptionHandler g_handler;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

void Application::SetExceptionHandler(ExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void Application::HandleException(QObject *sender, const std::exception &error)
{
    if (g_handler)
        g_handler(sender, error);
    else
        ShowErrorBox(QString::fromUtf8(error.what()));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        HandleException(receiver, error);
    } catch (...) {
        // Other thrown types become a runtime_error, so the handler always receives a
        // std::exception.
        HandleException(receiver, std::runtime_error("unknown failure"));
    }
    // A caught exception reports the event as unhandled.
    return false;
}

} // namespace corvanel
