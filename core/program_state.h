// The program-wide state that the layers above share: the scene window's
// handles and whether its context has been made current, the one-byte mode
// flags, the key state and the frame-rate counters of the loop, the GL names
// made once per context, the verse's font, the animation's clock, swing
// angles and phases, and the snow flakes. Every start value is in
// program_state.cpp, and ResetProgramWideState puts each one back.
//
// State that lives elsewhere, on purpose: the stage log's file
// (core/stage_log.cpp), opened once per process from its environment
// variable, as a benchmark reads it over many runs; the C library's random
// sequence, seeded from the clock at each start-up (scene/startup.cpp); and
// each backend's own record (GetBackendData() in its main file), which the
// headless backend's HeadlessReset empties.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The scene window and its GL context: none while no window exists.
extern WindowHandle sceneWnd;
extern DcHandle sceneDc;
extern GlContextHandle sceneRc;
extern InstanceHandle appInstance;
// Set once the context has been made current: only then does it hold GL objects.
extern bool contextCurrent;
// The system took the window's context away (nothing is drawn until the
// window is reopened), and it offers a new one: reopen in the same mode.
extern bool contextLost;
extern bool contextRestored;

// One-byte flags, each 0 or 1.
extern unsigned char fullscreenMode;
extern unsigned char windowActive;
extern unsigned char showFps;
extern unsigned char soundStarted;  // set once the sound library has started, never cleared

// One flag per virtual-key code, 1 while that key is down.
extern unsigned char keyDown[256];

// The frame-rate read-out: passes counted toward the next reading, the tick
// of the previous reading, and whether that tick has been taken yet.
extern int fpsFrameCount;
extern uint32_t fpsBaseTick;
extern bool fpsBaseTaken;

// The size of the first window and the coordinate space of the loading bar.
extern const int screenWidth;
extern const int screenHeight;

// GL names, 0 until made in the current context.
extern unsigned snowTexture;
extern unsigned backdropTexture;
// The verse's glyph lists: one for each byte code of its text.
const unsigned verseGlyphCount = 256;
extern unsigned fontListBase;  // the first of the verseGlyphCount glyph lists
extern unsigned yearModelList;

// The verse's font: the object behind the glyph lists (kept so that it can be
// deleted once the previous font is selected back; none while no lists
// exist), the font it replaced in the device context, and each glyph's metrics.
extern FontHandle verseFont;
extern FontHandle previousFont;
extern GlyphMetricsFloat glyphMetrics[verseGlyphCount];

// The animation, advanced by fixed steps per frame and never reset while the
// program runs.
extern float sceneClock;
extern float swingX;
extern float swingY;
extern float swingZ;
extern float swayPhase;
extern float versePhaseA;
extern float versePhaseB;

// The snowfall: flakes in eye space, all at the origin until seeded.
struct Flake {
    float x, y, z;
};
const int snowFlakeCount = 512;
extern Flake snowFlakes[snowFlakeCount];

// Puts every variable above back at its start value: a fresh program, for
// the tests that run the program again and again in one process.
void ResetProgramWideState();
