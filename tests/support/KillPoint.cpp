// The kill points of the forked kill tests (KillPoint.h): the system's rename and unlink functions
// of a test program that links this file are wrapped here.

#include "support/KillPoint.h"

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace KillPoint
{
// Only paths that begin with these bytes are counted.
QByteArray folder;
// The number of the counted call to stop at; 0 turns the kill points off.
int at = 0;
int seen = 0;
void before(const char *path)
{
    // seen grows only when the path matches, since && stops at the first false test; with at 3,
    // the first two matching renames or unlinks go through and the third kills the process before
    // it happens.
    if (at > 0 && path && !folder.isEmpty() &&
        std::strncmp(path, folder.constData(), size_t(folder.size())) == 0 && ++seen == at)
        ::kill(::getpid(), SIGKILL);
}
template <typename F> F real(const char *name)
{
    // RTLD_NEXT finds the next definition of the name after this one, the C library's, so each
    // wrapper can call the real function.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace KillPoint

extern "C" {
int rename(const char *from, const char *to) noexcept
{
    // The destination is the path checked; the real function's lookup is made on the first call
    // and kept in the static.
    KillPoint::before(to);
    static const auto call = KillPoint::real<int (*)(const char *, const char *)>("rename");
    return call(from, to);
}
int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    KillPoint::before(to);
    static const auto call = KillPoint::real<int (*)(int, const char *, int, const char *)>("renameat");
    return call(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags) noexcept
{
    KillPoint::before(to);
    static const auto call =
        KillPoint::real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return call(fromDir, from, toDir, to, flags);
}
int unlink(const char *path) noexcept
{
    KillPoint::before(path);
    static const auto call = KillPoint::real<int (*)(const char *)>("unlink");
    return call(path);
}
int unlinkat(int dir, const char *path, int flags) noexcept
{
    KillPoint::before(path);
    static const auto call = KillPoint::real<int (*)(int, const char *, int)>("unlinkat");
    return call(dir, path, flags);
}
}
