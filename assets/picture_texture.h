// Picture files turned into mipmapped GL textures: the snow flake and the
// background, read from the data folder under the current directory; and the
// rectangle they are drawn on.
#pragma once

#include "core/program_state.h"

// On success the new texture is bound and its name is in *texture; on
// failure *texture is untouched and nothing stays allocated.
bool LoadPictureTexture(const char* path, unsigned* texture);
void LoadSceneTextures();

// The whole bound texture on a rectangle of 2 halfWidth x 2 halfHeight
// centred on the origin in the plane z = 0, upright; the picture panel and
// each snow flake are drawn as one.
void DrawTexturedRectangle(float halfWidth, float halfHeight);
