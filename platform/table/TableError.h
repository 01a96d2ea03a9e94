#pragma once
// The one exception type of the table engine: every failure (bad file, bad expression, wrong
// state, file system error) carries a message meant for the user.

#include "platform/text/AppError.h"

namespace corvanel
{

class TableError : public AppError
{
  public:
    using AppError::AppError;
};

} // namespace corvanel
