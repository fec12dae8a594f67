// The page around the greeting's program (solvinter.js, solvinter.wasm):
// loads the program with a progress bar, and gives it the page's parts as
// SolvinterPage: the canvas, the queue of key and page events it reads, full
// screen, the in-page notices, the frame clock and the end card.
// window.solvinter holds what a test may read: frames presented, the audio
// context and its output node, whether the greeting has ended and its
// status.
"use strict";

(function () {
  const hooks = (window.solvinter = window.solvinter || {});
  hooks.framesPresented = 0;
  hooks.audioOutput = hooks.audioOutput || null;
  hooks.audioContext = hooks.audioContext || null;
  hooks.ended = false;
  hooks.exitStatus = null;

  const stage = document.getElementById("stage");
  const loading = document.getElementById("loading");
  const loadingLabel = document.getElementById("loading-label");
  const loadingProgress = document.getElementById("loading-progress");
  const endCard = document.getElementById("end-card");

  // Event kinds, as the program's backend numbers them.
  const KeyDown = 1, KeyUp = 2, Hidden = 3, Visible = 4, LeftFullscreen = 5, DoubleTap = 6;

  // Keys whose browser default (scrolling, moving the focus, going back)
  // would get in the way of the greeting.
  const keysWithoutDefault = new Set([
    "Enter", "Escape", " ", "Tab", "Backspace", "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown",
  ]);

  let wakeLock = null;
  let lastTap = null;

  function HideLoading() {
    loading.hidden = true;
  }

  function Canvas() {
    return document.getElementById("scene");
  }

  // Keeps the screen on while the scene runs; a browser without wake locks,
  // or one that refuses, simply lets the screen sleep.
  function RequestWakeLock() {
    if (!navigator.wakeLock || wakeLock || document.hidden || !Canvas()) return;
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

  function ReleaseWakeLock() {
    if (wakeLock) wakeLock.release().catch(function () {});
    wakeLock = null;
  }

  // The first window's canvas and its WebGL context, made while the first
  // question waits for its answer. In a browser that draws its own frames in
  // software the context takes 100-200 ms to come (its graphics process is
  // busy just after the question goes): asked for after the answer, it was
  // most of the wait for the scene. The program's own request, with the
  // same attributes (PlatformCreateGlContext), gets this context.
  let readyCanvas = null;
  let readyCanvasAsked = false;

  function MakeReadyCanvas() {
    if (readyCanvasAsked || Canvas()) return;
    readyCanvasAsked = true;
    const canvas = document.createElement("canvas");
    canvas.width = 800;
    canvas.height = 600;
    try {
      canvas.getContext("webgl", {
        alpha: false, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: false, preserveDrawingBuffer: false,
      });
    } catch (error) {}
    readyCanvas = canvas;
  }

  const page = (window.SolvinterPage = {
    events: [],
    noticeOpen: false,

    createCanvas: function (width, height) {
      if (Canvas() || hooks.ended) return 0;
      const canvas = readyCanvas || document.createElement("canvas");
      readyCanvas = null;
      readyCanvasAsked = true;  // later windows make their own
      canvas.id = "scene";
      canvas.width = width;
      canvas.height = height;
      canvas.className = "hidden-until-shown";
      stage.appendChild(canvas);
      return 1;
    },

    showCanvas: function () {
      const canvas = Canvas();
      if (canvas) canvas.classList.remove("hidden-until-shown");
      HideLoading();
      RequestWakeLock();
    },

    removeCanvas: function () {
      const canvas = Canvas();
      if (canvas) canvas.remove();
      ReleaseWakeLock();
    },

    // Gives up the canvas's WebGL context now rather than when the canvas is
    // collected: browsers keep only a few.
    loseContext: function () {
      const canvas = Canvas();
      try {
        const gl = canvas && canvas.getContext("webgl");
        const lose = gl && gl.getExtension("WEBGL_lose_context");
        if (lose) lose.loseContext();
      } catch (error) {}
    },

    setCursorHidden: function (hidden) {
      stage.classList.toggle("no-cursor", hidden);
    },

    isFullscreen: function () {
      return (document.fullscreenElement || document.webkitFullscreenElement) === stage;
    },

    // The browser allows full screen only just after a click or a key.
    enterFullscreen: async function () {
      const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (!request) return false;
      if (navigator.userActivation && !navigator.userActivation.isActive) return false;
      try {
        await request.call(stage, { navigationUI: "hide" });
      } catch (error) {
        return false;
      }
      return page.isFullscreen();
    },

    exitFullscreen: async function () {
      const exit = document.exitFullscreen || document.webkitExitFullscreen;
      if (!exit || !(document.fullscreenElement || document.webkitFullscreenElement)) return;
      try {
        await exit.call(document);
      } catch (error) {}
    },

    // Resolves when the browser has shown the frame: at the next animation
    // frame, or after a timer while the page is hidden (it gets no animation
    // frames then, and the loop and the music go on).
    presentFrame: function () {
      hooks.framesPresented++;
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
    },

    // Sound may start only inside a user gesture: the first answer to a
    // notice makes the audio context.
    unlockAudio: function () {
      if (hooks.audioContext) {
        if (hooks.audioContext.state === "suspended") hooks.audioContext.resume().catch(function () {});
        return;
      }
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) return;
      let context = null;
      try {
        context = new AudioContextType({ sampleRate: 44100 });
      } catch (error) {
        try {
          context = new AudioContextType();
        } catch (again) {
          return;
        }
      }
      hooks.audioContext = context;
      if (context.state === "suspended") context.resume().catch(function () {});
    },

    // A modal notice: resolves with the answer's code (OK 1, Yes 6, No 7).
    showNotice: function (caption, text, icon, yesNo) {
      HideLoading();
      return new Promise(function (resolve) {
        const backdrop = document.createElement("div");
        backdrop.className = "notice-backdrop";
        const box = document.createElement("div");
        box.className = "notice";
        box.setAttribute("role", "alertdialog");
        box.setAttribute("aria-modal", "true");
        box.dataset.icon = icon;
        const id = "notice-" + Date.now();
        const title = document.createElement("h2");
        title.className = "notice-caption";
        title.id = id + "-caption";
        title.textContent = caption;
        const body = document.createElement("p");
        body.className = "notice-text";
        body.id = id + "-text";
        body.textContent = text;
        box.setAttribute("aria-labelledby", title.id);
        box.setAttribute("aria-describedby", body.id);
        const row = document.createElement("div");
        row.className = "notice-buttons";
        const answers = yesNo ? [["Yes", 6], ["No", 7]] : [["OK", 1]];
        for (const [label, code] of answers) {
          const button = document.createElement("button");
          button.type = "button";
          button.className = "notice-button";
          button.textContent = label;
          button.addEventListener("click", function () {
            if (!page.noticeOpen) return;
            page.unlockAudio();
            page.noticeOpen = false;
            backdrop.remove();
            if (document.activeElement === button) button.blur();
            resolve(code);
          });
          row.appendChild(button);
        }
        box.append(title, body, row);
        backdrop.appendChild(box);
        // In full screen only the full-screen element is shown.
        (document.fullscreenElement || document.webkitFullscreenElement || document.body).appendChild(backdrop);
        page.noticeOpen = true;
        row.firstChild.focus();
        // Once the question has been drawn: making a context holds the
        // page's thread for a moment.
        if (!readyCanvasAsked) requestAnimationFrame(function () {
          setTimeout(MakeReadyCanvas, 0);
        });
      });
    },

    showEndCard: function (status) {
      hooks.ended = true;
      hooks.exitStatus = status;
      ReleaseWakeLock();
      HideLoading();
      stage.hidden = true;
      endCard.hidden = false;
      document.getElementById("play-again").focus();
    },
  });

  document.getElementById("play-again").addEventListener("click", function () {
    location.reload();
  });

  function OnKey(event) {
    if (hooks.ended || event.isComposing) return;
    if (page.noticeOpen) {
      // Enter answers the notice's first button, wherever the focus went.
      const first = document.querySelector(".notice-button");
      if (event.type === "keydown" && event.key === "Enter" && first &&
          !document.activeElement.classList.contains("notice-button")) {
        event.preventDefault();
        first.click();
      }
      return;
    }
    if (keysWithoutDefault.has(event.key) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    page.events.push({
      kind: event.type === "keydown" ? KeyDown : KeyUp,
      key: event.key,
      code: event.code,
      alt: event.altKey,
    });
  }
  window.addEventListener("keydown", OnKey);
  window.addEventListener("keyup", OnKey);

  document.addEventListener("visibilitychange", function () {
    page.events.push({ kind: document.hidden ? Hidden : Visible });
    if (!document.hidden && !hooks.ended) RequestWakeLock();
  });

  function OnFullscreenChange() {
    if (!(document.fullscreenElement || document.webkitFullscreenElement)) page.events.push({ kind: LeftFullscreen });
  }
  document.addEventListener("fullscreenchange", OnFullscreenChange);
  document.addEventListener("webkitfullscreenchange", OnFullscreenChange);

  // Two taps in quick succession, close together, are Enter.
  stage.addEventListener("touchend", function (event) {
    if (page.noticeOpen || hooks.ended || !event.changedTouches.length) return;
    const touch = event.changedTouches[0];
    const now = performance.now();
    if (lastTap && now - lastTap.time < 400 &&
        Math.hypot(touch.clientX - lastTap.x, touch.clientY - lastTap.y) < 48) {
      lastTap = null;
      page.events.push({ kind: DoubleTap });
    } else {
      lastTap = { time: now, x: touch.clientX, y: touch.clientY };
    }
    event.preventDefault();
  });

  // The program itself. With ?stages in the address, its start-up stages go
  // to the console, one line each.
  const logStages = new URLSearchParams(location.search).has("stages");
  window.Module = {
    preRun: [
      function () {
        if (logStages) ENV.SOLVINTER_STAGE_LOG = "/dev/stdout";
      },
    ],
    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
    },
    // The program could not start or stopped on a fault of its own: say so
    // in the page rather than leave it blank.
    onAbort: function () {
      if (hooks.ended) return;
      loading.hidden = false;
      loadingProgress.hidden = true;
      loadingLabel.textContent = "The greeting stopped unexpectedly. Reload the page to try again.";
    },
  };

  function ShowProgress(received, total) {
    if (total > 0 && received <= total) {
      loadingProgress.value = received / total;
      loadingLabel.textContent = "Loading the greeting\u2026 " + Math.floor((100 * received) / total) + "%";
    } else {
      loadingProgress.removeAttribute("value");
      loadingLabel.textContent = "Loading the greeting\u2026 " + (received / 1048576).toFixed(1) + " MB";
    }
  }

  // Fetches the program's code with its progress shown, then starts it.
  async function LoadProgram() {
    let bytes;
    try {
      const response = await fetch("solvinter.wasm");
      if (!response.ok) throw new Error("HTTP " + response.status);
      const total = Number(response.headers.get("Content-Length")) || 0;
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        const chunks = [];
        let received = 0;
        ShowProgress(0, total);
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          chunks.push(value);
          received += value.length;
          ShowProgress(received, total);
        }
        bytes = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
      } else {
        bytes = new Uint8Array(await response.arrayBuffer());
      }
    } catch (error) {
      loadingProgress.hidden = true;
      loadingLabel.textContent = "The greeting could not be loaded (" + error.message + ").";
      return;
    }
    loadingProgress.value = 1;
    loadingLabel.textContent = "Starting the greeting\u2026";
    // The files the program reads as it starts are asked for now (after its
    // code, which they would slow on a slow line), while it starts and its
    // question waits; its reads (web_files.cpp) take each answer once, as it
    // came (a missing file stays missing).
    const early = (window.Module.solvinterEarlyFetches = new Map());
    for (const path of ["fonts/LiberationSans-Regular.solids", "data/snow.jpg", "data/fon.jpg", "data/Cristmas.ogg"]) {
      const url = new URL(path, document.baseURI).href;
      early.set(url, fetch(url, { cache: "no-cache" }).catch(function () {
        return null;
      }));
    }
    window.Module.wasmBinary = bytes;
    const script = document.createElement("script");
    script.src = "solvinter.js";
    document.body.appendChild(script);
  }

  LoadProgram();
})();
