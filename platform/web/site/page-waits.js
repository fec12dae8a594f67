// The waits that hold the greeting up (its code arriving, a file or a
// picture the program has asked for): the program reads its keys only
// between frames, and a wait on a bad line can last until the read gives up.
// Escape pressed during such a wait, or pressed before it and not yet read
// by the program, ends the greeting at once with the end card, as Escape in
// the scene does; the wait never returns to the program.
import { eventKinds } from "./page-shared.js";

let waitsOpen = 0;
let queue = [];
let endGreeting = function () {};

// The queue of events the program reads, and what ends the greeting.
export function WatchWaits(events, end) {
  queue = events;
  endGreeting = end;
}

function EscapeUnread() {
  return queue.some(function (event) {
    return event.kind === eventKinds.keyDown && event.key === "Escape";
  });
}

// Resolves as promise does; a promise that never settles once the greeting
// has ended during it.
export async function DuringWait(promise, ended) {
  ++waitsOpen;
  if (EscapeUnread()) endGreeting();
  try {
    const result = await promise;
    if (ended()) await new Promise(function () {});
    return result;
  } finally {
    --waitsOpen;
  }
}

// The page's key handler calls this for every Escape it queues.
export function EscapeQueued() {
  if (waitsOpen > 0) endGreeting();
}
