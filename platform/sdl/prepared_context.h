// The GL context made while the first question waits. Loading the GL
// driver and making the first context takes tens of milliseconds, all of it
// after the answer if nothing is done before; none of it needs the answer.
// So, while the question's box is up, the backend makes a context for a
// hidden, unnamed window of the program's pixel format (the "carrier"),
// which nobody ever sees. The scene's window is still made after the answer,
// exactly as asked for, and its context request takes the prepared one when
// the two windows share their X visual. Work that needs a context but not
// the program's calls can be done in it meanwhile: the verse's glyph lists,
// at names of their own, which the program's lists then call.
#pragma once

#include <SDL.h>

#include <functional>

// Makes the carrier and its context; leaves nothing current. Needs SDL's
// video started on X11. Does nothing the second time.
void PrepareGlContext();

// Runs work with the prepared context current on its carrier, which is
// what work may draw to (never seen), then leaves nothing current again.
// Nothing when there is no prepared context or it cannot be made current.
void WorkInPreparedGlContext(const std::function<void(SDL_GLContext context)>& work);

// The X error the carrier's creation met (the GL driver refused it), or 0.
// The scene's window would meet it too, and fails in its place.
int PreparedWindowXError();

// Gives the prepared context to a GL request for this window when their
// visuals match, or null (the preparation, if any, is then dropped: a new
// context is made as usual).
SDL_GLContext TakePreparedGlContext(SDL_Window* window);

// To be called once a context is current on a window: when it is the
// prepared context's first window of its own, the context gets the viewport
// and scissor box of that window (as a context does when first made current
// anywhere) and the carrier goes.
void PreparedContextBound(SDL_GLContext context, SDL_Window* window);

// To be called before a context is deleted: a prepared context that goes
// before it was ever bound takes its carrier with it.
void PreparedContextDeleted(SDL_GLContext context);

// Drops a preparation nobody took: the context (and what was recorded in it
// ahead) and the carrier.
void DropPreparedGlContext();
