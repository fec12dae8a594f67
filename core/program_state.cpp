// The program-wide state and its start values, in one place.
#include "core/program_state.h"

#include <cstring>

namespace {

// The start values that are not zero.
const unsigned char fullscreenModeAtStart = 1;
// Starts at 1 because ProgramMain calls RenderFrame only while windowActive is set.
const unsigned char windowActiveAtStart = 1;
const float swayPhaseAtStart = -65535.0f;

}  // namespace

WindowHandle sceneWnd = nullptr;
DcHandle sceneDc = nullptr;
GlContextHandle sceneRc = nullptr;
InstanceHandle appInstance = nullptr;
bool contextCurrent = false;
bool contextLost = false;
bool contextRestored = false;

// ProgramMain clears this only on a No answer, so any other answer opens the first window in full
// screen.
unsigned char fullscreenMode = fullscreenModeAtStart;
unsigned char windowActive = windowActiveAtStart;
unsigned char showFps = 0;
unsigned char soundStarted = 0;

unsigned char keyDown[256];

int fpsFrameCount = 0;
uint32_t fpsBaseTick = 0;
// A separate flag, since 0 is also a valid tick count and could not mark an untaken base.
bool fpsBaseTaken = false;

// A const at namespace scope is local to its file by default; the header's extern declaration is
// what lets other files link to these.
const int screenWidth = 800;
const int screenHeight = 600;

unsigned snowTexture = 0;
unsigned backdropTexture = 0;
unsigned fontListBase = 0;
unsigned yearModelList = 0;

FontHandle verseFont = nullptr;
FontHandle previousFont = nullptr;
GlyphMetricsFloat glyphMetrics[verseGlyphCount];

float sceneClock = 0.0f;
float swingX = 0.0f;
float swingY = 0.0f;
float swingZ = 0.0f;
float swayPhase = swayPhaseAtStart;
float versePhaseA = 0.0f;
float versePhaseB = 0.0f;

Flake snowFlakes[snowFlakeCount];

// Only overwrites the variables: no window is closed and no font or GL name released, so release
// them first or their handles are lost. A new variable needs a line here as well as its
// definition.
void ResetProgramWideState() {
    sceneWnd = nullptr;
    sceneDc = nullptr;
    sceneRc = nullptr;
    appInstance = nullptr;
    contextCurrent = false;
    contextLost = false;
    contextRestored = false;
    fullscreenMode = fullscreenModeAtStart;
    windowActive = windowActiveAtStart;
    showFps = 0;
    soundStarted = 0;
    std::memset(keyDown, 0, sizeof keyDown);
    fpsFrameCount = 0;
    fpsBaseTick = 0;
    fpsBaseTaken = false;
    snowTexture = 0;
    backdropTexture = 0;
    fontListBase = 0;
    yearModelList = 0;
    verseFont = nullptr;
    previousFont = nullptr;
    std::memset(glyphMetrics, 0, sizeof glyphMetrics);
    sceneClock = 0.0f;
    swingX = 0.0f;
    swingY = 0.0f;
    swingZ = 0.0f;
    swayPhase = swayPhaseAtStart;
    versePhaseA = 0.0f;
    versePhaseB = 0.0f;
    // Zero bytes read as 0.0f, so this works while Flake holds only plain floats.
    std::memset(snowFlakes, 0, sizeof snowFlakes);
}
