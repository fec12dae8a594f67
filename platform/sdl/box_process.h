// A message box shown from a process of the program's own, so that the
// program's thread is free while the box waits for its answer. SDL on X11
// already draws each box in a child process and blocks the caller until it
// ends; here that call runs in a child of ours instead (SDL's own child then
// draws it, as always) while the program's thread does other work, then
// takes the answer from a pipe. The box is SDL's, its look and keys
// unchanged.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

// What SDL_ShowMessageBox gave: its result, the button pressed (-1 for
// none) and, when it failed, SDL's error text.
struct BoxResult {
    int shown = -1;
    int pressed = -1;
    std::string error;
};

// Given to the work: true once the box has its answer (or its process has
// ended), after waiting up to that many milliseconds for it.
typedef std::function<bool(int milliseconds)> AnswerWait;

// Shows the box from a child process and runs work on this thread while it
// is up; the result once both are done. The work may ask whether the answer
// has come, so that it waits for nothing else once it has. False, having run nothing, when no
// child process could be made. Each process below the program ends with
// it. To be called only before SDL's video is started: the child must not
// share the program's connection to the display.
bool ShowBoxWhileWorking(const SDL_MessageBoxData& box, void (*work)(const AnswerWait& answered),
                         BoxResult* result);
