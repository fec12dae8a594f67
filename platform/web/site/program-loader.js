// Fetches the program's code (solvinter.wasm) with its progress shown, asks
// for the files it reads as it starts, then starts it (solvinter.js).
import { hooks } from "./page-hooks.js";
import { earlyFetches } from "./page-shared.js";

const loading = document.getElementById("loading");
const loadingLabel = document.getElementById("loading-label");
const loadingProgress = document.getElementById("loading-progress");
const bytesPerMegabyte = 1048576;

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

async function FetchWithProgress(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error("HTTP " + response.status);
  const total = Number(response.headers.get("Content-Length")) || 0;
  if (!response.body || !response.body.getReader) return new Uint8Array(await response.arrayBuffer());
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
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The program's settings. With ?stages in the address, its start-up stages
// go to the console, one line each.
function ProgramModule() {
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

export async function LoadProgram() {
  window.Module = ProgramModule();
  let bytes;
  try {
    bytes = await FetchWithProgress("solvinter.wasm");
  } catch (error) {
    loadingProgress.hidden = true;
    loadingLabel.textContent = "The greeting could not be loaded (" + error.message + ").";
    return;
  }
  loadingProgress.value = 1;
  loadingLabel.textContent = "Starting the greeting\u2026";
  // The files the program reads as it starts are asked for now (after its
  // code, which they would slow on a slow line), while it starts and its
  // question waits; its reads (WebFetchFile) take each answer once, as it
  // came (a missing file stays missing).
  const early = (window.Module.solvinterEarlyFetches = new Map());
  for (const path of earlyFetches) {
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
