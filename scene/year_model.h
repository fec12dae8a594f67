// The mirrored year: the built-in mesh compiled into a display list that
// draws it sphere-mapped with the background picture.
#pragma once

extern unsigned yearModelList;

void DrawYearModel();
void CompileYearModel();
