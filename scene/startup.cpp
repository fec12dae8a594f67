// Scene start-up and the loading bar. The bar lives in an 800 x 600 space
// whatever the window's size, origin bottom-left.
#include "scene/startup.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <ctime>

#include "assets/music.h"
#include "assets/picture_texture.h"
#include "core/program_state.h"
#include "core/stage_log.h"
#include "scene/render_state.h"
#include "scene/snowfall.h"
#include "scene/verse.h"
#include "scene/year_model.h"

namespace {

// The bar's outline in the 800 x 600 space, a line two pixels wide; the fill
// lies one pixel inside it at the top and the bottom and grows from its left
// edge to its right.
const int barLeft = 95;
const int barRight = 705;
const int barWidth = barRight - barLeft;
const int barBottom = 33;
const int barTop = 42;
const int fillBottom = barBottom + 1;
const int fillTop = barTop - 1;

}  // namespace

int LoadingBarFillRight(float fraction) {
    return static_cast<int>(static_cast<double>(barLeft) +
                            static_cast<double>(barWidth) * static_cast<double>(fraction));
}

void DrawLoadingBar(float fraction) {
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(screenWidth), 0.0, static_cast<double>(screenHeight));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(barLeft, barBottom);
    glVertex2i(barRight, barBottom);
    glVertex2i(barRight, barTop);
    glVertex2i(barLeft, barTop);
    glEnd();

    int right = LoadingBarFillRight(fraction);
    glLineWidth(1.0f);
    glBegin(GL_QUADS);
    glVertex2i(barLeft, fillBottom);
    glVertex2i(right, fillBottom);
    glVertex2i(right, fillTop);
    glVertex2i(barLeft, fillTop);
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    glEnable(GL_DEPTH_TEST);
    PlatformSwapBuffers(sceneDc);
}

bool SetupScene() {
    glClearColor(0.0f, 0.0f, 0.6f, 0.0f);
    DrawLoadingBar(0.0f);
    LogStage("bar 0");
    BuildVerseFont();
    DrawLoadingBar(0.3f);
    LogStage("bar 0.3");
    LoadSceneTextures();
    DrawLoadingBar(0.7f);
    LogStage("bar 0.7");
    // Must precede SeedSnowfall, which draws the flakes' positions from rand.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SeedSnowfall();
    // The list records the backdrop's texture name, so the textures must be loaded before it is
    // compiled.
    CompileYearModel();
    DrawLoadingBar(1.0f);
    LogStage("bar 1");
    // A sound failure does not stop start-up; soundStarted is then not set here.
    if (StartSoundSystem()) {
        soundStarted = 1;
        StartMusic();
    }
    // Comes after the last bar, which is drawn unlit and untextured on its own blue clear colour.
    SetFixedRenderingState();
    LogStage("setup");
    return true;
}
