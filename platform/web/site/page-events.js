// The page's events the program reads, queued in the order they came: keys
// (none while a notice is open, which answers Enter itself, nor while the
// opening card or the link maker has them: the program would find them
// waiting once its window opens), the page hidden and shown, the browser
// leaving full screen, a double tap on a touch screen, the canvas shown at
// another size, and the scene's WebGL context taken away and given back. An
// Escape during a wait ends the greeting at once (page-waits.js).
import { hooks } from "./page-hooks.js";
import { eventKinds } from "./page-shared.js";
import { FirstNoticeButton, NoticeOpen } from "./notice-dialog.js";
import { StopAllReads } from "./file-reader.js";
import { EscapeQueued } from "./page-waits.js";
import { ContextGivenUp, FullscreenElement, OnCanvasResized, RequestWakeLock, SceneCanvas } from "./scene-canvas.js";
import { OpeningCardUp } from "./opening-card.js";
import { MakerOpen } from "./link-maker.js";

// Keys whose browser default (scrolling, moving the focus, going back)
// would get in the way of the greeting.
const keysWithoutDefault = new Set([
  "Enter", "Escape", " ", "Tab", "Backspace", "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown",
]);

// Two taps closer in time and place than these are Enter.
const doubleTapMilliseconds = 400;
const doubleTapPixels = 48;

export function ListenForPageEvents(events) {
  const stage = document.getElementById("stage");
  let lastTap = null;

  function OnKey(event) {
    if (hooks.ended || event.isComposing || OpeningCardUp() || MakerOpen()) return;
    if (NoticeOpen()) {
      // Enter answers the notice's first button, wherever the focus went;
      // Escape leaves the notice open.
      const first = FirstNoticeButton();
      if (event.type === "keydown" && event.key === "Enter" && first &&
          !document.activeElement.classList.contains("notice-button")) {
        event.preventDefault();
        first.click();
      }
      if (event.key === "Escape") event.preventDefault();
      return;
    }
    if (keysWithoutDefault.has(event.key) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    events.push({
      kind: event.type === "keydown" ? eventKinds.keyDown : eventKinds.keyUp,
      key: event.key,
      code: event.code,
      alt: event.altKey,
    });
    if (event.type === "keydown" && event.key === "Escape") EscapeQueued();
  }
  window.addEventListener("keydown", OnKey);
  window.addEventListener("keyup", OnKey);

  // A closing tab takes its downloads with it at once (a page kept for the
  // back button keeps them).
  window.addEventListener("pagehide", function (event) {
    if (!event.persisted) StopAllReads();
  });

  OnCanvasResized(function () {
    events.push({ kind: eventKinds.canvasResized });
  });

  document.addEventListener("visibilitychange", function () {
    events.push({ kind: document.hidden ? eventKinds.hidden : eventKinds.visible });
    if (!document.hidden && !hooks.ended) RequestWakeLock();
  });

  function OnFullscreenChange() {
    if (!FullscreenElement()) events.push({ kind: eventKinds.leftFullscreen });
  }
  document.addEventListener("fullscreenchange", OnFullscreenChange);
  document.addEventListener("webkitfullscreenchange", OnFullscreenChange);

  // A phone takes the context away (a tab in the background, the graphics
  // process restarted). Without preventDefault the browser would never give
  // it back. The context events do not bubble: the stage hears them as they
  // go down to the canvas. A context the program gave up itself is no loss.
  function OnContextEvent(event) {
    if (event.target !== SceneCanvas() || ContextGivenUp(event.target)) return;
    const lost = event.type === "webglcontextlost";
    if (lost) event.preventDefault();
    events.push({ kind: lost ? eventKinds.contextLost : eventKinds.contextRestored });
  }
  stage.addEventListener("webglcontextlost", OnContextEvent, true);
  stage.addEventListener("webglcontextrestored", OnContextEvent, true);

  stage.addEventListener("touchend", function (event) {
    if (NoticeOpen() || hooks.ended || !event.changedTouches.length) return;
    const touch = event.changedTouches[0];
    const now = performance.now();
    if (lastTap && now - lastTap.time < doubleTapMilliseconds &&
        Math.hypot(touch.clientX - lastTap.x, touch.clientY - lastTap.y) < doubleTapPixels) {
      lastTap = null;
      events.push({ kind: eventKinds.doubleTap });
    } else {
      lastTap = { time: now, x: touch.clientX, y: touch.clientY };
    }
    event.preventDefault();
  });
}
