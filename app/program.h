// The program's one message-and-frame loop, behind ProgramMain (declared
// with the seam, platform/platform.h, which each backend's entry calls). The key and activation
// state it reads are program-wide (core/program_state.h), written by the scene
// window's procedure (scene/scene_window.h).
#pragma once

#include <cstdint>

#include "core/program_state.h"
#include "platform/platform.h"

extern const char programTitle[];

// Formats the frame-rate read-out for 30 passes in elapsedMs into a 20-byte buffer.
void FormatFpsReadout(uint32_t elapsedMs, char (&buffer)[20]);
