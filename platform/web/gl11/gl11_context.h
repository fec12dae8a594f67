// The context API of our OpenGL 1.1 layer over WebGL 1: the web backend
// creates one state per WebGL context and makes it current.
#pragma once

struct Gl11Context;
// Our GL state over the WebGL 1 context that is current now (made current with
// emscripten_webgl_make_context_current). Null on failure.
Gl11Context* Gl11CreateContext();
// The state the gl* calls use from now on; null, or a lost context: none
// (calls are then ignored).
void Gl11MakeCurrent(Gl11Context* context);
// The browser has taken the context's WebGL context away: from now on every
// call made with it is ignored, and what it held back is dropped.
void Gl11MarkContextLost(Gl11Context* context);
// Frees the state and its WebGL objects; its WebGL context must be current
// (a lost one: only the state, the objects went with the context).
void Gl11DeleteContext(Gl11Context* context);
// Draws what the layer still holds back; the frame must not be shown before.
void Gl11Flush();
