// The rendering state and the light that every scene frame draws with, set
// once at the end of start-up. Its own file, without the start-up's
// dependencies, so that the tools which render the scene off-screen light it
// exactly as the program does.
#pragma once

void SetFixedRenderingState();
