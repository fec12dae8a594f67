// Snowfall: seeding, one step of fall and sway, and drawing the flakes as
// textured squares facing the viewer.
#include "scene/snowfall.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "assets/picture_texture.h"

const float snowStep = -0.1f;
const float snowHalfHeight = 40.0f;

namespace {

// sin(swayPhase * i / 131072) repeats for every whole i when swayPhase moves
// by 2 * pi * 131072.
const double swayPeriod = 2.0 * 3.14159265358979323846 * 131072.0;
// Below 2^21 a step of 2 keeps all but a few bits; wrapping long before the
// step stops (2^25) keeps the sideways motion going for ever.
const float swayWrapBound = 2097152.0f;
// Each flake is a square two units wide.
const float flakeHalfSide = 1.0f;

}  // namespace

void SeedSnowfall() {
    int span = 2 * static_cast<int>(snowHalfHeight);
    for (Flake& flake : snowFlakes) {
        flake.y = static_cast<float>(std::rand() % span) - snowHalfHeight;
        flake.z = -static_cast<float>(std::rand() % 64);
    }
    AdvanceSnowfall();
}

void AdvanceSnowfall() {
    for (int i = 0; i < snowFlakeCount; ++i) {
        Flake& flake = snowFlakes[i];
        flake.y = flake.y + snowStep;
        if (flake.y <= -snowHalfHeight) flake.y = snowHalfHeight;
        double angle = static_cast<double>(swayPhase) * (1.0 / 512.0) * i * (1.0 / 256.0);
        flake.x = static_cast<float>(24.0 * std::sin(angle));
    }
}

void AdvanceSwayPhase() {
    swayPhase = swayPhase + 2.0f;
    if (swayPhase >= swayWrapBound) {
        double turns = std::floor(static_cast<double>(swayPhase) / swayPeriod);
        swayPhase = static_cast<float>(static_cast<double>(swayPhase) - turns * swayPeriod);
    }
}

void DrawSnowfall() {
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, snowTexture);
    for (const Flake& flake : snowFlakes) {
        glPushMatrix();
        glTranslatef(flake.x, flake.y, flake.z);
        DrawTexturedRectangle(flakeHalfSide, flakeHalfSide);
        glPopMatrix();
    }
}
