#pragma once
// The one exception type of the table engine: every failure (bad file, bad expression, wrong
// state, file system error) carries a message meant for the user.

#include <QString>

#include <stdexcept>

namespace corvanel {

class TableError : public std::runtime_error
{
public:
    explicit TableError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace corvanel
