// What a test may read of the page, as window.solvinter: frames presented,
// the audio context and its output node, whether the greeting has ended and
// its status.
export const hooks = (window.solvinter = window.solvinter || {});
hooks.framesPresented = 0;
hooks.audioOutput = hooks.audioOutput || null;
hooks.audioContext = hooks.audioContext || null;
hooks.ended = false;
hooks.exitStatus = null;
