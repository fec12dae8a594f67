// Picture files turned into mipmapped GL textures: the snow flake and the
// background, read from the data folder under the current directory.
#pragma once

#include "core/program_state.h"

// On success the new texture is bound and its name is in *texture; on
// failure *texture is untouched and nothing stays allocated.
bool LoadPictureTexture(const char* path, unsigned* texture);
void LoadSceneTextures();
