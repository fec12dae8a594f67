// Scene start-up: builds everything the frames draw from, behind a four-stage
// loading bar, then fixes the rendering state and the light.
#pragma once

#include "core/program_state.h"

bool SetupScene();
void DrawLoadingBar(float fraction);
// The right edge of the loading bar's fill for a fraction from 0 to 1.
int LoadingBarFillRight(float fraction);
