// One frame of the scene: the background panel, the swaying year, the verse
// and the snow, then one fixed step of the animation.
#pragma once

#include "core/program_state.h"

bool RenderFrame();
// The picture panel, 16 x 12 in the plane z = 0, with the backdrop texture.
void DrawBackdrop();
// Moves the modelview matrix from the camera's view to where the year model
// hangs, turned by the current swing.
void PlaceYearModel();
// Sets the swing the year model shows at the given clock.
void SwingYearModel(float clock);
// Adds one frame's step to sceneClock, bringing it back by whole turns
// before its float steps lose precision.
void AdvanceSceneClock();
