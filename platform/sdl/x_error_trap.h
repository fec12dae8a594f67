// Catching X errors around the steps that open the scene window. Xlib's own
// handler prints the error and ends the process with status 1; a display
// whose GL driver cannot be loaded answers the first GL context request
// (SDL makes one while it creates the first GL window) with BadValue, and the
// program would end there with no notice. Inside a trap an error is only
// recorded, so the step can fail the ordinary way.
#pragma once

#include <X11/Xlib.h>

// Starts recording X errors instead of ending the process. Traps do not nest.
void BeginXErrorTrap();

// Waits for the server to answer every request made so far on display (when
// there is one), puts the previous handler back and returns the code of the
// first error recorded since BeginXErrorTrap, or 0 (Success).
int EndXErrorTrap(Display* display);
