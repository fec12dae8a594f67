// The files the program reads as it starts, asked for once its code has come
// (they would slow it on a slow line) and while its question waits: the
// font and the pictures at once, the music once they have come, so that
// nothing the first frame needs shares the line with it. Each read is kept
// here until the program takes it, once: whole (a picture) or as it arrives
// (the music, whose pieces so far are handed over and the rest as they come).
import { ReadFile } from "./file-reader.js";
import { earlyFetches, maxFileBytes } from "./page-shared.js";

// By absolute address: { pieces, received, outcome, sink, settled }.
const early = new Map();

function Address(path) {
  return new URL(path, document.baseURI).href;
}

// The read of path, asked for once after has settled; the program can take
// it from now on.
function StartRead(path, after) {
  const entry = { pieces: [], received: 0, outcome: null, sink: null, settled: null };
  early.set(Address(path), entry);
  entry.settled = after.then(function () {
    return ReadFile(Address(path), {
      maxBytes: maxFileBytes,
    keep: false,
      onPiece: function (piece) {
        entry.received += piece.length;
        if (!entry.sink) {
          entry.pieces.push(piece);
          return true;
        }
        return entry.sink.piece(piece);
      },
    });
  }).then(function (outcome) {
    entry.outcome = outcome.kind;
    if (entry.sink) entry.sink.end(outcome.kind === "whole");
    return outcome.kind;
  });
  return entry.settled;
}

export function StartEarlyReads() {
  const last = earlyFetches.length - 1;
  const first = earlyFetches.slice(0, last).map(function (path) {
    return StartRead(path, Promise.resolve());
  });
  StartRead(earlyFetches[last], Promise.all(first));
}

function Take(address) {
  const entry = early.get(address);
  if (entry) early.delete(address);
  return entry;
}

// The early read of address, whole: { kind, bytes } once it has ended, or
// null when there is none.
export function TakeEarlyWhole(address, maxBytes) {
  const entry = Take(address);
  if (!entry) return null;
  return entry.settled.then(function (kind) {
    const pieces = entry.pieces;
    entry.pieces = [];
    if (kind !== "whole") return { kind: kind, bytes: null };
    if (entry.received > maxBytes) return { kind: "refused", bytes: null };
    const bytes = new Uint8Array(entry.received);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return { kind: kind, bytes: bytes };
  });
}

// Hands the early read of address to sink ({ piece(bytes) -> bool,
// end(whole) }), the pieces so far a moment later (never inside the
// program's own call) and the rest as they come. False when there is none.
export function TakeEarlyArrival(address, maxBytes, sink) {
  const entry = Take(address);
  if (!entry) return false;
  Promise.resolve().then(function () {
    const pieces = entry.pieces;
    entry.pieces = [];
    let wanted = entry.received <= maxBytes;
    for (const piece of pieces) {
      if (!wanted) break;
      wanted = sink.piece(piece);
    }
    if (!wanted) {
      // The read goes on only to be dropped: a later piece stops it.
      entry.sink = { piece: function () { return false; }, end: function () {} };
      sink.end(false);
      return;
    }
    if (entry.outcome !== null) {
      sink.end(entry.outcome === "whole");
      return;
    }
    entry.sink = {
      piece: function (piece) {
        return entry.received <= maxBytes && sink.piece(piece);
      },
      end: sink.end,
    };
  });
  return true;
}
