// The watcher of stop signals: a thread blocked in sigwait. Taking signals
// this way, rather than in a handler, keeps every step below free of the
// async-signal-safety rules: the signal is only ever a number read by sigwait.
#include "platform/sdl/stop_signals.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<int> pendingSignal{0};
std::atomic<bool> noticeOpen{false};
std::atomic<bool> watchStarted{false};

// Every signal whose default action ends the process and that is sent from
// outside (kill, the terminal, a timer, a resource limit), so that each takes
// the orderly way out. Left at their defaults: SIGKILL and SIGSTOP, which
// cannot be caught, and the signals of a fault in the program itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), after which
// nothing it would run can be trusted. SIGPIPE is ignored instead
// (StartStopSignalWatch).
sigset_t StopSignalSet() {
    static const int stopSignals[] = {
        SIGHUP,    SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
        SIGTERM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : stopSignals) sigaddset(&set, signalNumber);
    // The real-time signals end the process too. Those below SIGRTMIN belong
    // to the C library's threads and are not ours to take.
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&set, signalNumber);
    return set;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return false;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
    std::fclose(file);
    return true;
}

// The parent process id field of /proc/PID/stat, which follows the command
// name in parentheses (the name itself may hold spaces and parentheses).
pid_t ParentOf(const char* pid) {
    std::string stat;
    if (!ReadWholeFile(std::string("/proc/") + pid + "/stat", &stat)) return 0;
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) return 0;
    return parent;
}

// The children of a process's main thread, where the kernel lists them;
// false when it does not.
bool ForEachChild(pid_t parent, void (*act)(pid_t)) {
    std::string children;
    std::string task = std::to_string(parent);
    if (!ReadWholeFile("/proc/" + task + "/task/" + task + "/children", &children)) return false;
    const char* cursor = children.c_str();
    char* end = nullptr;
    for (long pid = std::strtol(cursor, &end, 10); end != cursor;
         cursor = end, pid = std::strtol(cursor, &end, 10)) {
        if (pid > 0) act(static_cast<pid_t>(pid));
    }
    return true;
}

// A process and, first, every process below it.
void EndProcessTree(pid_t pid) {
    ForEachChild(pid, EndProcessTree);
    kill(pid, SIGKILL);
}

// Ends every child process of this program with SIGKILL, and the processes
// below them: the children inherit the blocked stop signals, so only SIGKILL
// reaches them. The program starts no process of its own but for its boxes:
// the first question's box process and the one SDL draws the box in below
// it, or SDL's alone.
void EndChildProcesses() {
    pid_t self = getpid();
    // The children of the program's thread (the one that shows the boxes);
    // otherwise a walk over /proc.
    if (ForEachChild(self, EndProcessTree)) return;
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        if (ParentOf(entry->d_name) == self) kill(std::atoi(entry->d_name), SIGKILL);
    }
    closedir(proc);
}

// The program's thread ends the run at its next loop pass, frame of the
// loading bar or notice. Should it be stuck elsewhere for this long, the
// watcher ends the process itself: a stopped program must not hang on.
const int lastResortMs = 5000;

void WatchStopSignals() {
    sigset_t set = StopSignalSet();
    int signalNumber = 0;
    while (sigwait(&set, &signalNumber) != 0) {
    }
    pendingSignal.store(signalNumber);
    for (int waited = 0; waited < lastResortMs; waited += 20) {
        // A box can be on its way (the signal came just before the fork):
        // keep ending children until the program's thread is back from it.
        if (noticeOpen.load()) EndChildProcesses();
        usleep(20 * 1000);
    }
    EndChildProcesses();
    _exit(128 + signalNumber);
}

}  // namespace

void StartStopSignalWatch() {
    if (watchStarted.exchange(true)) return;
    // A closed pipe or socket on the other end of an output is an error of
    // that write (EPIPE), never the end of the program.
    signal(SIGPIPE, SIG_IGN);
    sigset_t set = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WatchStopSignals).detach();
}

int PendingStopSignal() { return pendingSignal.load(); }

void SetNoticeOpen(bool open) { noticeOpen.store(open); }
