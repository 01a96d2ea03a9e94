#pragma once
// The base of every exception the program's layers throw: a message meant for the user.
// Windows catch this one type and show message().

#include <QString>

#include <stdexcept>

namespace corvanel
{

class AppError : public std::runtime_error
{
  public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

  private:
    QString m_message;
};

} // namespace corvanel
