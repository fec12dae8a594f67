// The snowfall: 512 flakes in eye space that fall through a fixed column and
// sway sideways by a sine of one shared, slowly growing phase.
#pragma once

#include "core/program_state.h"

// The flakes themselves are program-wide (core/program_state.h).
extern const float snowStep;
extern const float snowHalfHeight;

void SeedSnowfall();
void AdvanceSnowfall();
void DrawSnowfall();
// Adds one frame's step to swayPhase, bringing it back by whole periods of
// the sideways motion before its float steps lose precision.
void AdvanceSwayPhase();
