// Stop signals for the SDL2 program: SIGINT, SIGTERM, SIGHUP and every other
// signal sent from outside whose default would end the process (the list is
// in stop_signals.cpp); SIGPIPE is ignored. They are blocked in every
// thread and taken by one watcher thread with sigwait, so no code runs inside
// a signal handler. The program's own thread asks for a pending signal at the
// points where it can end in order (the message loop, around each notice).
#pragma once

// Blocks the signals and starts the watcher. Call it from the program's
// thread before any other thread exists (threads inherit the mask); later
// calls do nothing.
void StartStopSignalWatch();

// The number of the first signal taken, or 0.
int PendingStopSignal();

// While a notice is open the program's thread is blocked inside the platform's
// message box, which SDL shows from a child process. On a signal the watcher
// then ends every child process of the program, so that the box goes away and
// the call returns.
void SetNoticeOpen(bool open);
