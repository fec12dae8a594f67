// Program entry, the one message-and-frame loop, and the window procedure
// that records key and activation state for it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern unsigned char keyDown[256];
extern unsigned char windowActive;
extern unsigned char showFps;
extern int fpsFrameCount;
extern uint32_t fpsBaseTick;
extern bool fpsBaseTaken;

extern const char programTitle[];

int ProgramMain(InstanceHandle instance, InstanceHandle previousInstance, const char* commandLine,
                int showState);
intptr_t SceneWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Formats the frame-rate read-out for 30 passes in elapsedMs into a 20-byte buffer.
void FormatFpsReadout(uint32_t elapsedMs, char (&buffer)[20]);
