// Scene start-up: builds everything the frames draw from, behind a four-stage
// loading bar, then fixes the rendering state and the light.
#pragma once

extern const int screenWidth;
extern const int screenHeight;
extern unsigned char soundStarted;

bool SetupScene();
void DrawLoadingBar(float fraction);
// The right edge of the loading bar's fill for a fraction from 0 to 1.
int LoadingBarFillRight(float fraction);
