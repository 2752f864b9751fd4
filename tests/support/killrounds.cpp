#include "killrounds.h"

#include <cerrno>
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
    const int rounds = std::atoi(asked);
    if (rounds < 1) {
        throw std::invalid_argument(std::string("RIVALSCOPE_KILL_ROUNDS is not a number of rounds: ") +
                                    asked);
    }
    return rounds;
}

bool RunAndKillAfter(const std::function<void()>& work, long microseconds) {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // No test teardown in the child, and its failure reaches the parent as a status.
        try {
            work();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(microseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the child process failed with status " +
                                 std::to_string(WEXITSTATUS(status)));
    }
    return WIFSIGNALED(status);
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
