// Frame composition. All motion advances by fixed steps per frame, so the
// animation's speed follows the frame rate.
#include "scene/frame.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/picture_texture.h"
#include "scene/render_state.h"
#include "scene/snowfall.h"
#include "scene/verse.h"
#include "scene/year_model.h"

namespace {

const double fullTurn = 2.0 * 3.14159265358979323846;
// The swing repeats every 2 pi of the clock. Up to 512 a step of 0.05 keeps
// nearly all its bits; the clock is brought back long before the step would
// vanish (at 2^20) and the swing stand still.
const float clockWrapBound = 512.0f;
// One frame's step of the clock.
const float clockStep = 0.05f;
// The year model swings by up to this many degrees about each axis, hangs
// this far above the panel's centre and is drawn this many times its
// model's size.
const double swingDegrees = 8.0;
const float yearHeight = 5.0f;
const float yearScale = 7.0f;
// The picture panel's half width and half height.
const float panelHalfWidth = 8.0f;
const float panelHalfHeight = 6.0f;

void RotateBySwing() {
    glRotatef(swingX, 1.0f, 0.0f, 0.0f);
    glRotatef(swingY, 0.0f, 1.0f, 0.0f);
    glRotatef(swingZ, 0.0f, 0.0f, 1.0f);
}

}  // namespace

void DrawBackdrop() {
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, backdropTexture);
    DrawTexturedRectangle(panelHalfWidth, panelHalfHeight);
    glEnable(GL_BLEND);
}

void PlaceYearModel() {
    RotateBySwing();
    glTranslatef(0.0f, yearHeight, 0.0f);
    RotateBySwing();
    glScalef(yearScale, yearScale, yearScale);
}

void SwingYearModel(float clock) {
    swingX = static_cast<float>(swingDegrees * std::sin(static_cast<double>(4.0f * clock)));
    swingY = static_cast<float>(swingDegrees * std::sin(static_cast<double>(clock)));
    swingZ = static_cast<float>(swingDegrees * std::sin(static_cast<double>(clock)));
}

void AdvanceSceneClock() {
    sceneClock = static_cast<float>(static_cast<double>(sceneClock) + static_cast<double>(clockStep));
    if (sceneClock >= clockWrapBound) {
        double turns = std::floor(static_cast<double>(sceneClock) / fullTurn);
        sceneClock = static_cast<float>(static_cast<double>(sceneClock) - turns * fullTurn);
    }
}

bool RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlaceSceneCamera();
    glPushMatrix();
    DrawBackdrop();

    glPushMatrix();
    glDepthFunc(GL_NOTEQUAL);
    glEnable(GL_DEPTH_TEST);
    PlaceYearModel();
    glCallList(yearModelList);
    glPopMatrix();
    glPushMatrix();

    DrawVerse();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glPopMatrix();

    glLoadIdentity();
    DrawSnowfall();
    AdvanceSwayPhase();
    AdvanceSnowfall();
    glPopMatrix();

    SwingYearModel(sceneClock);
    AdvanceSceneClock();
    return true;
}
