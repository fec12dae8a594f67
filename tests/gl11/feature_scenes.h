// A table of small scenes, one per OpenGL 1.1 feature the greeting uses, each
// drawn with the real 1.1 and GLU calls. The native runner draws them with
// Mesa for reference pictures; the browser page draws them with our layer
// over WebGL, and the comparator holds the two side by side.
#pragma once

#include <string>
#include <vector>

// Every scene draws into a viewport of this many pixels square at the origin.
const int featureSceneSize = 64;

struct FeatureScene {
    const char* name;
    void (*draw)();
};

const std::vector<FeatureScene>& FeatureScenes();

// Puts the GL state every scene starts from (the initial state of a context,
// with the viewport set), draws scene `index` and reads its pixels back:
// featureSceneSize^2 RGBA pixels, bottom row first.
std::vector<unsigned char> RenderFeatureScene(size_t index);
