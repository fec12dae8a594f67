// The page around the greeting's program (solvinter.js, solvinter.wasm):
// loads the program with a progress bar, and gives it the page's parts as
// window.SolvinterPage, which the program's half of the page
// (web_bridge.js) calls: the canvas, the queue of key and page events it
// reads, full screen, the in-page notices, the frame clock and the end card.
// A personal link's opening card comes first, and its note on the end card.
import { UnlockAudio } from "./page-audio.js";
import { hooks } from "./page-hooks.js";
import { webglAttributes } from "./page-shared.js";
import { ListenForPageEvents } from "./page-events.js";
import { NoticeOpen, ShowNotice } from "./notice-dialog.js";
import { HideLoading, LoadProgram } from "./program-loader.js";
import { GreetingTexts, ShowOpeningCard, WaitForOpening } from "./opening-card.js";
import { OpenLinkMaker, SetUpLinkMaker } from "./link-maker.js";
import * as sceneCanvas from "./scene-canvas.js";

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

document.getElementById("send-greeting").addEventListener("click", OpenLinkMaker);
document.getElementById("send-small").addEventListener("click", OpenLinkMaker);

SetUpLinkMaker();
ShowOpeningCard(UnlockAudio);
ListenForPageEvents(events);
LoadProgram();
