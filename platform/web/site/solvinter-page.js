// The page around the greeting's program (solvinter.js, solvinter.wasm):
// loads the program with a progress bar, and gives it the page's parts as
// window.SolvinterPage, which the program's half of the page
// (web_bridge.js) calls: the canvas, the queue of key and page events it
// reads, full screen, the in-page notices, the frame clock, its files and
// the end card. A personal link's opening card comes first, and its note on
// the end card.
import { TakeEarlyArrival, TakeEarlyWhole } from "./early-reads.js";
import { ReadFile, StopAllReads } from "./file-reader.js";
import { UnlockAudio } from "./page-audio.js";
import { hooks } from "./page-hooks.js";
import { webglAttributes } from "./page-shared.js";
import { ListenForPageEvents } from "./page-events.js";
import { DuringWait, WatchWaits } from "./page-waits.js";
import { NoticeOpen, ShowNotice } from "./notice-dialog.js";
import { HideLoading, LoadProgram } from "./program-loader.js";
import { GreetingTexts, ShowOpeningCard, WaitForOpening } from "./opening-card.js";
import { OpenLinkMaker, SetUpLinkMaker } from "./link-maker.js";
import * as sceneCanvas from "./scene-canvas.js";

// The page's script runs: its own message for a host that keeps it from
// running stays hidden (solvinter.css).
document.documentElement.classList.add("page-runs");

const stage = document.getElementById("stage");
const endCard = document.getElementById("end-card");
const events = [];

window.SolvinterPage = {
  events: events,
  webglAttributes: webglAttributes,
  get noticeOpen() {
    return NoticeOpen();
  },

  createCanvas: sceneCanvas.CreateCanvas,
  showCanvas: function () {
    sceneCanvas.ShowCanvas();
    HideLoading();
  },
  removeCanvas: sceneCanvas.RemoveCanvas,
  fitCanvas: sceneCanvas.FitCanvas,
  loseContext: sceneCanvas.LoseContext,
  setCursorHidden: sceneCanvas.SetCursorHidden,
  isFullscreen: sceneCanvas.IsFullscreen,
  enterFullscreen: sceneCanvas.EnterFullscreen,
  exitFullscreen: sceneCanvas.ExitFullscreen,
  presentFrame: sceneCanvas.PresentFrame,
  unlockAudio: UnlockAudio,

  // A modal notice: resolves with the answer's code. The first answer makes
  // the audio context (a user gesture); once the question is up, the
  // scene's context is made while it waits. An opening card is answered
  // first.
  showNotice: async function (caption, text, icon, yesNo) {
    await WaitForOpening();
    HideLoading();
    const answered = ShowNotice(caption, text, icon, yesNo, UnlockAudio);
    sceneCanvas.MakeReadyCanvasSoon();
    return answered;
  },

  // Files: whole (the program waits), or as they arrive (into sink:
  // { piece(bytes) -> bool, end(whole) }).
  readWhole: function (address, maxBytes) {
    return window.SolvinterPage.duringWait(
      TakeEarlyWhole(address, maxBytes) || ReadFile(address, { maxBytes: maxBytes }));
  },
  readArriving: function (address, maxBytes, sink) {
    if (TakeEarlyArrival(address, maxBytes, sink)) return;
    ReadFile(address, { maxBytes: maxBytes, keep: false, onPiece: sink.piece }).then(function (outcome) {
      sink.end(outcome.kind === "whole");
    });
  },
  // Another wait of the program's that Escape cuts short.
  duringWait: function (promise) {
    return DuringWait(promise, function () {
      return hooks.ended;
    });
  },

  showEndCard: function (status) {
    hooks.ended = true;
    hooks.exitStatus = status;
    sceneCanvas.ReleaseWakeLock();
    HideLoading();
    stage.hidden = true;
    document.getElementById("under-stage").hidden = true;
    const note = document.getElementById("end-note");
    note.textContent = GreetingTexts().note;
    note.hidden = note.textContent === "";
    endCard.hidden = false;
    document.getElementById("play-again").focus();
  },
};

document.getElementById("play-again").addEventListener("click", function () {
  location.reload();
});

// Escape during a wait: every read stops, and the greeting ends as after
// Escape in the scene.
WatchWaits(events, function () {
  if (hooks.ended) return;
  StopAllReads();
  window.SolvinterPage.showEndCard(0);
});

document.getElementById("send-greeting").addEventListener("click", OpenLinkMaker);
document.getElementById("send-small").addEventListener("click", OpenLinkMaker);

SetUpLinkMaker();
ShowOpeningCard(UnlockAudio);
ListenForPageEvents(events);
LoadProgram();
