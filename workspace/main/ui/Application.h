#pragma once
// The application object. An exception that escapes an event handler is caught here and
// shown in an error box (the standard handling of a failed command), or handed to the
// handler installed in its place (the main window's Exit installs a silent one).

#include <QApplication>

#include <exception>
#include <functional>

namespace corvanel
{

class Application : public QApplication
{
  public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;
    // Replaces the handling of escaped exceptions; an empty handler restores the error box.
    static void SetExceptionHandler(ExceptionHandler handler);
    // What happens to an escaped exception.
    static void HandleException(QObject *sender, const std::exception &error);
};

} // namespace corvanel
