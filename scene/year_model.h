// The mirrored year: the built-in mesh compiled into a display list that
// draws it sphere-mapped with the background picture.
#pragma once

#include "core/program_state.h"

void DrawYearModel();
void CompileYearModel();
