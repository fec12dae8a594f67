// How the scene is seen and lit: the projection, the camera and the fixed
// rendering state with its light. The program, the tools that render or
// measure the scene off-screen and the tests all take them from here, so a
// change to the scene's look reaches every one of them.
#pragma once

// The camera stands on the z axis looking at the origin, y up; the picture
// panel lies in the plane z = 0.
constexpr double sceneEyeDistance = 14.0;
constexpr double sceneFieldOfViewDegrees = 45.0;  // vertical

// The one light, positional and fixed in eye space, and the levels it lights
// with (grey: the same in red, green and blue).
constexpr float sceneLightPosition[4] = {-20.0f, 650.0f, -130.0f, 1.0f};
constexpr float sceneModelAmbient = 0.2f;
constexpr float sceneLightAmbient = 0.2f;
constexpr float sceneLightDiffuse = 1.5f;
constexpr float sceneLightSpecular = 0.8f;

// The viewport over the whole width x height and the scene's perspective;
// leaves the modelview matrix current and the identity. A height of 0 counts
// as 1.
void SetSceneProjection(int width, int height);

// Replaces the modelview matrix with the camera's view.
void PlaceSceneCamera();

// The rendering state and the light every scene frame draws with, set once
// at the end of start-up (the light while the modelview matrix is the
// identity).
void SetFixedRenderingState();
