// The scene window and its GL context: opening, closing, and the view for a
// client size. The handles are program-wide and none while no window exists.
#pragma once

#include "platform/platform.h"

extern WindowHandle sceneWnd;
extern DcHandle sceneDc;
extern GlContextHandle sceneRc;
extern InstanceHandle appInstance;
extern unsigned char fullscreenMode;

bool OpenSceneWindow(const char* title, int width, int height, int bits, bool fullscreen);
void CloseSceneWindow();
void ResizeView(int width, int height);
