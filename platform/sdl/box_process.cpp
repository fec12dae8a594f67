// Message boxes from a child process of the program's own (box_process.h).
#include "platform/sdl/box_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What the child writes to the pipe.
struct BoxAnswer {
    int shown;
    int pressed;
    char error[256];
};

pid_t boxProcess = 0;

// A process below the program dies with its parent: the stop-signal watcher
// ends the program's children with SIGKILL, which no handler sees, and the
// box must not stay on the screen after the program is gone.
void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
}

// Runs in SDL's own box process, forked from ours.
void EndWithBoxProcess() { EndWithParent(boxProcess); }

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

[[noreturn]] void ShowInChild(const SDL_MessageBoxData& box, pid_t parent, int answerFd) {
    EndWithParent(parent);
    boxProcess = getpid();
    pthread_atfork(nullptr, nullptr, EndWithBoxProcess);
    BoxAnswer answer{};
    answer.pressed = -1;
    answer.shown = SDL_ShowMessageBox(&box, &answer.pressed);
    if (answer.shown != 0) std::strncpy(answer.error, SDL_GetError(), sizeof answer.error - 1);
    // Only the answer leaves this process: no exit handlers, no destructors.
    _exit(WriteAll(answerFd, &answer, sizeof answer) ? 0 : 1);
}

// Whether the answer (or the end of the box's process) is waiting on the
// pipe, after up to milliseconds; a signal cuts the wait short.
bool AnswerWaiting(int answerFd, int milliseconds) {
    pollfd answer{answerFd, POLLIN, 0};
    return poll(&answer, 1, milliseconds) > 0;
}

}  // namespace

bool ShowBoxWhileWorking(const SDL_MessageBoxData& box, void (*work)(const AnswerWait& answered),
                         BoxResult* result) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        ShowInChild(box, parent, fds[1]);
    }
    close(fds[1]);
    const int answerFd = fds[0];
    work([answerFd](int milliseconds) { return AnswerWaiting(answerFd, milliseconds); });
    BoxAnswer answer{};
    bool answered = ReadAll(fds[0], &answer, sizeof answer);
    close(fds[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!answered) {
        *result = BoxResult{-1, -1, "the box's process ended without an answer"};
        return true;
    }
    answer.error[sizeof answer.error - 1] = '\0';
    *result = BoxResult{answer.shown, answer.pressed, answer.error};
    return true;
}
