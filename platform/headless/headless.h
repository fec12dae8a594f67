// Controls of the headless backend, for tests: a scripted message queue,
// scripted notice answers with a record of every notice, a controllable tick
// clock, a log of platform calls, a failure switch for every platform step
// that the program checks, and the frames it presented (OSMesa pixels).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

enum HeadlessStep {
    HeadlessRegisterClass,
    HeadlessDisplayMode,
    HeadlessCreateWindow,
    HeadlessGetDc,
    HeadlessChoosePixelFormat,
    HeadlessSetPixelFormat,
    HeadlessCreateContext,
    HeadlessMakeCurrent,     // making a context current
    HeadlessReleaseCurrent,  // making no context current
    HeadlessDeleteContext,
    HeadlessReleaseDc,
    HeadlessDestroyWindow,
    HeadlessUnregisterClass,
    HeadlessCreateBitmap,
    HeadlessDisplayModeInForce,  // the accepted mode did not take effect
    HeadlessStepCount
};

struct HeadlessNotice {
    std::string text;
    std::string caption;
    NoticeIcon icon;
    NoticeButtons buttons;
    NoticeAnswer answer;
};

struct HeadlessFrame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows bottom-up, as GL reads them
    // The pixel at (x, y), y counted from the bottom row.
    const unsigned char* At(int x, int y) const { return &rgba[4 * (y * width + x)]; }
};

// Forgets everything: script, failures, notices, log, clock, frames, and
// any window or context that a test left behind; ends the start-up worker
// and drops what it left unclaimed.
void HeadlessReset();

// Whether PlatformPrepareStartup starts the start-up worker (on after a
// reset); off, every service call does its own work.
void HeadlessSetStartupWork(bool on);

// Makes a step fail: on every call (onCall 0) or only on its onCall-th call
// from now on, counting from 1.
void HeadlessFailStep(HeadlessStep step, int onCall = 0);

// Queues a message for the newest window, to be taken before the idle pass
// with the given number (0 is the first idle pass of the run).
void HeadlessScriptMessage(int beforeIdlePass, unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Key press helpers: a key-down, or a key-down followed by its key-up.
void HeadlessScriptKeyDown(int beforeIdlePass, unsigned key);
void HeadlessScriptKeyUp(int beforeIdlePass, unsigned key);
// Called before every idle pass with its number; it may queue messages.
void HeadlessSetIdleHook(std::function<void(int idlePass)> hook);
// After this many idle passes a close request is sent, so that no test can
// loop for ever. 0 turns it off.
void HeadlessSetIdlePassLimit(int passes);
int HeadlessIdlePassCount();

void HeadlessQueueNoticeAnswer(NoticeAnswer answer);
const std::vector<HeadlessNotice>& HeadlessNotices();
// Also writes each notice to stderr (for tests of a process that ends).
void HeadlessEchoNotices(bool echo);

const std::vector<std::string>& HeadlessCallLog();
// How many entries of the call log start with this text.
int HeadlessCountCalls(const std::string& prefix);

void HeadlessSetTick(uint32_t tick);
// How far the clock moves on each sleep (by default the time asked for).
void HeadlessSetSleepAdvance(int milliseconds);

void HeadlessSetScreenSize(int width, int height);
bool HeadlessDisplayModeChanged();
int HeadlessCursorHidden();  // how many hides are not yet undone
int HeadlessLiveWindows();
int HeadlessLiveContexts();
std::string HeadlessWindowTitle();

int HeadlessPresentCount();
const HeadlessFrame& HeadlessLastPresented();
// Called on every buffer swap with the number of the swap (from 1).
void HeadlessSetPresentHook(std::function<void(int swap)> hook);
// The pixels of the current context's buffer right now.
HeadlessFrame HeadlessReadBuffer();
