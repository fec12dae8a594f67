// The values the page and the program share, written once: the page's
// modules import them, and the program's half of the page (web_bridge.js)
// reads those it needs from window.SolvinterPage. The numbers of the event
// kinds and of the answers are the program's own (web_bridge.h and the
// notice answers of platform.h), which the page must send unchanged.
export const eventKinds = Object.freeze({
  keyDown: 1,
  keyUp: 2,
  hidden: 3,
  visible: 4,
  leftFullscreen: 5,
  doubleTap: 6,
  canvasResized: 7,
  contextLost: 8,
  contextRestored: 9,
});

export const answers = Object.freeze({ ok: 1, yes: 6, no: 7 });

// The scene window's drawing buffer, in pixels, as the program opens it;
// the page then keeps the buffer at the canvas's displayed size in device
// pixels, at most widestBuffer wide (a phone's screen at three device pixels
// to the CSS pixel is sharp well below that, and a larger buffer only costs
// fill time).
export const sceneWidth = 800;
export const sceneHeight = 600;
export const widestBuffer = 2048;

// The rate the program mixes its sound at; a context at another rate is fed
// through the bridge's resampler.
export const audioRate = 44100;

// The files the program reads as it starts, relative to the page, in the
// order it reads them. The page asks for all but the last at once, and for
// the last (the music, most of the bytes) once they have come.
export const earlyFetches = Object.freeze([
  "fonts/LiberationSans-Regular.solids",
  "data/snow.jpg",
  "data/fon.jpg",
  "data/Cristmas.ogg",
]);

// The largest file the program reads (the music's and the pictures' bound):
// the page's early reads hold no more than this of any file.
export const maxFileBytes = 64 * 1024 * 1024;

// The scene's WebGL context: the page makes the first one early, the
// program asks for it again with these, and gets that one.
export const webglAttributes = Object.freeze({
  alpha: false,
  depth: true,
  stencil: false,
  antialias: false,
  premultipliedAlpha: false,
  preserveDrawingBuffer: false,
});
