// One frame of the scene: the background panel, the swaying year, the verse
// and the snow, then one fixed step of the animation.
#pragma once

#include "core/program_state.h"

bool RenderFrame();
void DrawBackdrop();
// Adds one frame's step to sceneClock, bringing it back by whole turns
// before its float steps lose precision.
void AdvanceSceneClock();
