#pragma once
// The exception of the picture writers: a message meant for the user.

#include "platform/text/AppError.h"

namespace corvanel
{

class ImageError : public AppError
{
  public:
    using AppError::AppError;
};

} // namespace corvanel
