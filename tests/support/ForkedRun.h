#pragma once
// The forked-kill tests: a body run in a child process that its own step hooks may stop with
// SIGKILL, as a kill or a power cut would; the test then opens what the child left behind.

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil
{

enum class ChildEnd { Killed, Finished, Failed };

// Stops the calling process at once, as a kill does.
inline void killNow()
{
    ::kill(::getpid(), SIGKILL);
}

// Runs body in a child process and waits for it: Killed when it was killed, Finished when body
// returned, Failed when body threw or the child ended any other way.
inline ChildEnd runInChild(const std::function<void()> &body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return ChildEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

} // namespace testutil
