// Loads the program: its code (solvinter.wasm) compiled while it arrives,
// with its progress shown, and its script (solvinter.js) fetched beside it;
// then the files it reads as it starts, in the order it needs them, the
// music last (early-reads.js). Any way the code fails to come (missing, cut
// short, stalled, not code) ends in the page's message, never in an
// uncaught error.
import { hooks } from "./page-hooks.js";
import { StartEarlyReads } from "./early-reads.js";
import { ReadFile, stallMilliseconds } from "./file-reader.js";
import { programBytes } from "./program-size.js";
import { DuringWait } from "./page-waits.js";

const loading = document.getElementById("loading");
const loadingLabel = document.getElementById("loading-label");
const loadingProgress = document.getElementById("loading-progress");
const bytesPerMegabyte = 1048576;
// The code is a few hundred kilobytes; anything this large is not it.
const maxProgramBytes = 64 * bytesPerMegabyte;

export function HideLoading() {
  loading.hidden = true;
}

function ShowProgress(received, total) {
  if (total > 0 && received <= total) {
    loadingProgress.value = received / total;
    loadingLabel.textContent = "Loading the greeting\u2026 " + Math.floor((100 * received) / total) + "%";
  } else {
    loadingProgress.removeAttribute("value");
    loadingLabel.textContent = "Loading the greeting\u2026 " + (received / bytesPerMegabyte).toFixed(1) + " MB";
  }
}

let failed = false;
// Settles once the code's bytes have all come (and never when they do not).
let CodeArrived = function () {};
const codeArrived = new Promise(function (resolve) {
  CodeArrived = resolve;
});

function ShowLoadFailure(reason) {
  if (failed || hooks.ended) return;
  failed = true;
  loading.hidden = false;
  loadingProgress.hidden = true;
  loadingLabel.textContent = "The greeting could not be loaded (" + reason + "). Reload the page to try again.";
}

const failureReasons = {
  missing: "its code is missing or the line failed",
  stalled: "nothing arrived for " + stallMilliseconds / 1000 + " s",
  refused: "its code is far too large",
};

// The code's bytes go to the compiler as they arrive. The body handed to it
// is a response of our own, so a host that labels the code wrongly does not
// stop the compile.
function CompileWhileArriving() {
  let body = null;
  const arriving = new ReadableStream({
    start: function (controller) {
      body = controller;
    },
  });
  const compiled = WebAssembly.compileStreaming(
    new Response(arriving, { headers: { "Content-Type": "application/wasm" } }));
  let total = programBytes;
  const read = ReadFile("solvinter.wasm", {
    maxBytes: maxProgramBytes,
    keep: false,
    onResponse: function (response) {
      if (!total && !response.headers.get("Content-Encoding"))
        total = Number(response.headers.get("Content-Length")) || 0;
      ShowProgress(0, total);
    },
    onPiece: function (piece) {
      body.enqueue(piece);
      return true;
    },
    onProgress: function (received) {
      ShowProgress(received, total);
    },
  }).then(function (outcome) {
    if (outcome.kind === "whole") {
      body.close();
      loadingProgress.value = 1;
      loadingLabel.textContent = "Starting the greeting\u2026";
      StartEarlyReads();
      CodeArrived();
    } else {
      // Ended short, the body fails the compile, which is caught below (a
      // body ended with an error would be logged by some browsers besides).
      ShowLoadFailure(failureReasons[outcome.kind] || outcome.kind);
      body.close();
    }
    return outcome;
  });
  return DuringWait(
    Promise.all([compiled, read]).then(
      function (results) {
        return results[0];
      },
      function () {
        // A body that arrived whole but is no code (or was cut short).
        ShowLoadFailure("its code is damaged");
        return null;
      }),
    function () {
      return hooks.ended;
    });
}

// The program's settings. With ?stages in the address, its start-up stages
// go to the console, one line each.
function ProgramModule(compiled) {
  const logStages = new URLSearchParams(location.search).has("stages");
  return {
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
    // The code compiled as it came: the program waits for it (and for
    // nothing when it failed: the page says why).
    instantiateWasm: function (imports, receive) {
      compiled
        .then(function (module) {
          if (!module) return;
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            receive(instance, module);
          });
        })
        .catch(function () {
          ShowLoadFailure("its code does not fit its script");
        });
      return {};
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
}

// A script element shows no progress, only its end. Fetched beside the
// code (and preloaded before it), the script has had all of the code's time
// to come; once the code is here, a script that has not run to its end
// after the stall timeout is taken as stalled rather than left on
// "Starting" for ever. Its last statements hand the program's run to the
// settings: without it, the script came cut short (some browsers run what
// came of a body the host closed early).
function WatchScript(script, codeArrived) {
  function RanToItsEnd() {
    return typeof window.Module.run === "function";
  }
  script.onload = function () {
    if (!RanToItsEnd()) ShowLoadFailure("its script came cut short");
  };
  script.onerror = function () {
    ShowLoadFailure("its script is missing or the line failed");
  };
  codeArrived.then(function () {
    setTimeout(function () {
      if (!RanToItsEnd()) ShowLoadFailure("its script did not arrive");
    }, stallMilliseconds);
  });
}

export function LoadProgram() {
  const compiled = CompileWhileArriving();
  window.Module = ProgramModule(compiled);
  const script = document.createElement("script");
  script.src = "solvinter.js";
  WatchScript(script, codeArrived);
  document.body.appendChild(script);
}
