// The scene's canvas in the page: made (the first one early, while the first
// question waits), shown and removed; its drawing buffer fitted to its
// displayed size; full screen on its container, turned to landscape where
// the browser allows; the frame clock; the screen kept awake while the scene
// runs.
import { hooks } from "./page-hooks.js";
import { sceneHeight, sceneWidth, webglAttributes, widestBuffer } from "./page-shared.js";

const stage = document.getElementById("stage");

// The canvas's displayed size in device pixels, as last observed, and who
// hears of each change (the page's event queue).
let displayedSize = null;
let onCanvasResized = function () {};
const sizeObserver = typeof ResizeObserver === "function" ? new ResizeObserver(ObserveSize) : null;

// The CSS size times the device pixel ratio (a browser that emulates a
// phone's pixel ratio reports its device-pixel box unscaled).
function ObserveSize(entries) {
  for (const entry of entries) {
    if (entry.target !== SceneCanvas()) continue;
    const ratio = window.devicePixelRatio || 1;
    displayedSize = [Math.round(entry.contentRect.width * ratio), Math.round(entry.contentRect.height * ratio)];
    onCanvasResized();
  }
}

export function OnCanvasResized(callback) {
  onCanvasResized = callback;
}

// Sets the drawing buffer to the displayed size (no wider than
// widestBuffer, the shape kept); the size, or null while the canvas is not
// displayed.
export function FitCanvas() {
  const canvas = SceneCanvas();
  if (!canvas || !displayedSize || displayedSize[0] < 1 || displayedSize[1] < 1) return null;
  let [width, height] = displayedSize;
  if (width > widestBuffer) {
    height = Math.max(1, Math.round((height * widestBuffer) / width));
    width = widestBuffer;
  }
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  return [width, height];
}

let wakeLock = null;

export function SceneCanvas() {
  return document.getElementById("scene");
}

export function FullscreenElement() {
  return document.fullscreenElement || document.webkitFullscreenElement || null;
}

// Keeps the screen on while the scene runs; a browser without wake locks,
// or one that refuses, simply lets the screen sleep.
export function RequestWakeLock() {
  if (!navigator.wakeLock || wakeLock || document.hidden || !SceneCanvas()) return;
  navigator.wakeLock.request("screen").then(
    function (lock) {
      wakeLock = lock;
      lock.addEventListener("release", function () {
        if (wakeLock === lock) wakeLock = null;
      });
    },
    function () {}
  );
}

export function ReleaseWakeLock() {
  if (wakeLock) wakeLock.release().catch(function () {});
  wakeLock = null;
}

// The first window's canvas and its WebGL context, made while the first
// question waits for its answer. In a browser that draws its own frames in
// software the context takes 100-200 ms to come (its graphics process is
// busy just after the question goes): asked for after the answer, it was
// most of the wait for the scene. The program's own request, with the same
// attributes, gets this context.
let readyCanvas = null;
let readyCanvasAsked = false;

function MakeReadyCanvas() {
  if (readyCanvasAsked || SceneCanvas()) return;
  readyCanvasAsked = true;
  const canvas = document.createElement("canvas");
  canvas.width = sceneWidth;
  canvas.height = sceneHeight;
  try {
    canvas.getContext("webgl", webglAttributes);
  } catch (error) {}
  readyCanvas = canvas;
}

// Once the question has been drawn: making a context holds the page's
// thread for a moment.
export function MakeReadyCanvasSoon() {
  if (readyCanvasAsked) return;
  requestAnimationFrame(function () {
    setTimeout(MakeReadyCanvas, 0);
  });
}

// An early context the browser took away while the question waited is of no
// use: the window gets a canvas of its own instead.
function ReadyCanvasUsable() {
  try {
    const gl = readyCanvas.getContext("webgl", webglAttributes);
    return !gl || !gl.isContextLost();
  } catch (error) {
    return false;
  }
}

export function CreateCanvas(width, height) {
  if (SceneCanvas() || hooks.ended) return 0;
  const canvas = readyCanvas && ReadyCanvasUsable() ? readyCanvas : document.createElement("canvas");
  readyCanvas = null;
  readyCanvasAsked = true; // later windows make their own
  canvas.id = "scene";
  canvas.width = width;
  canvas.height = height;
  canvas.className = "hidden-until-shown";
  stage.appendChild(canvas);
  displayedSize = null;
  if (sizeObserver) sizeObserver.observe(canvas);
  return 1;
}

export function ShowCanvas() {
  const canvas = SceneCanvas();
  if (canvas) canvas.classList.remove("hidden-until-shown");
  RequestWakeLock();
}

export function RemoveCanvas() {
  const canvas = SceneCanvas();
  if (canvas) {
    if (sizeObserver) sizeObserver.unobserve(canvas);
    canvas.remove();
  }
  displayedSize = null;
  ReleaseWakeLock();
}

// Gives up the canvas's WebGL context now rather than when the canvas is
// collected: browsers keep only a few. Its loss event is then the program's
// own doing, not the phone's.
const givenUp = new WeakSet();

export function ContextGivenUp(canvas) {
  return givenUp.has(canvas);
}

export function LoseContext() {
  const canvas = SceneCanvas();
  if (canvas) givenUp.add(canvas);
  try {
    const gl = canvas && canvas.getContext("webgl");
    const lose = gl && gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
  } catch (error) {}
}

export function SetCursorHidden(hidden) {
  stage.classList.toggle("no-cursor", hidden);
}

export function IsFullscreen() {
  return FullscreenElement() === stage;
}

// The browser allows full screen only just after a click or a key.
export async function EnterFullscreen() {
  const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
  if (!request) return false;
  if (navigator.userActivation && !navigator.userActivation.isActive) return false;
  try {
    await request.call(stage, { navigationUI: "hide" });
  } catch (error) {
    return false;
  }
  LockLandscape();
  return IsFullscreen();
}

// A phone turned upright shows the 4:3 scene at a third of its screen: in
// full screen the page asks for landscape. Desktop browsers and most others
// refuse, and the scene then goes on as it is.
function LockLandscape() {
  const orientation = screen.orientation;
  if (!orientation || typeof orientation.lock !== "function") return;
  try {
    orientation.lock("landscape").catch(function () {});
  } catch (error) {}
}

export async function ExitFullscreen() {
  const exit = document.exitFullscreen || document.webkitExitFullscreen;
  if (!exit || !FullscreenElement()) return;
  try {
    await exit.call(document);
  } catch (error) {}
}

// Resolves when the browser has shown the frame: at the next animation
// frame, or after a timer while the page is hidden (it gets no animation
// frames then, and the loop and the music go on). A frame without a
// context to draw in (drawn false) only keeps the loop's pace.
export function PresentFrame(drawn) {
  if (drawn) hooks.framesPresented++;
  return new Promise(function (resolve) {
    if (document.hidden) {
      setTimeout(resolve, 16);
      return;
    }
    let done = false;
    const finish = function () {
      if (done) return;
      done = true;
      document.removeEventListener("visibilitychange", finish);
      resolve();
    };
    requestAnimationFrame(finish);
    document.addEventListener("visibilitychange", finish);
  });
}
