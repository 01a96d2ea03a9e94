#include "platform/table/FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace corvanel::fileio {

bool preadAll(int fd, void *buf, qint64 n, qint64 offset)
{
    auto *p = static_cast<char *>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, size_t(n), offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= r;
        offset += r;
    }
    return true;
}

bool pwriteAll(int fd, const void *buf, qint64 n, qint64 offset)
{
    const auto *p = static_cast<const char *>(buf);
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, p, size_t(n), offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= r;
        offset += r;
    }
    return true;
}

} // namespace corvanel::fileio
