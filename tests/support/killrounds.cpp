/*
 * Helpers for kill tests: work runs in a forked child that is either killed with SIGKILL after a
 * delay or timed to its natural end, and leftover temporary files are swept up between rounds.
 * Both runners go through startChild and waitFor, so a child that throws or exits non-zero
 * surfaces as std::runtime_error in the parent.
 */
#include "killrounds.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

int KillRounds(int usual) {
    const char* asked = std::getenv("RIVALSCOPE_KILL_ROUNDS");
    if (asked == nullptr || *asked == '\0') {
        return usual;
    }
    // atoi gives 0 for text that is no number, so "abc" is refused while "12x" counts as 12.
    const int rounds = std::atoi(asked);
    if (rounds < 1) {
        throw std::invalid_argument(std::string("RIVALSCOPE_KILL_ROUNDS is not a number of rounds: ") +
                                    asked);
    }
    return rounds;
}

namespace {

// work() in a child process; a failure reaches the parent as a status, and the child runs no test
// teardown.
pid_t startChild(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // _exit skips destructors and atexit handlers, so the forked copy ends without running the
        // parent's teardown; an escaping exception becomes status 3.
        try {
            work();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    // waitpid is retried only when a signal interrupts it; a child ended by a signal gives back
    // its status without a throw.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the child process failed with status " +
                                 std::to_string(WEXITSTATUS(status)));
    }
    return status;
}

} // namespace

bool RunAndKillAfter(const std::function<void()>& work, long microseconds) {
    const pid_t child = startChild(work);
    ::usleep(static_cast<useconds_t>(microseconds));
    ::kill(child, SIGKILL);
    return WIFSIGNALED(waitFor(child));
}

long LifetimeInChild(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    waitFor(startChild(work));
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

int RemoveWriteLeftovers(const std::string& folder) {
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".tmp")) {
            std::filesystem::remove(entry.path());
            ++removed;
        }
    }
    return removed;
}
