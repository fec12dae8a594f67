// The page's one reader of the greeting's files (its code, its font, its
// pictures, its music), for a phone on a bad line and a host that misbehaves:
// the bytes are counted as they arrive, so a file that grows past its size
// is cancelled at once (however it is sent: a size announced, chunks, a
// compressed body that expands), a line that sends nothing for a while ends
// the read as a missing file, and every read in progress stops when the
// greeting ends. A refused file leaves nothing behind: its pieces are
// dropped with the read.
import { hooks } from "./page-hooks.js";

// A read that receives no byte for this long is given up (a server that
// stops sending but keeps the connection, or announces more than it sends).
// A phone passing through a tunnel gets its line back within it.
export const stallMilliseconds = 15000;

// The reads in progress, each by its controller.
const openReads = new Set();

// What became of a read: "whole" (bytes holds the file when it was kept),
// "missing" (not there, or the line failed), "stalled", "refused" (larger
// than allowed), "stopped" (by its taker or the greeting's end).
function Outcome(kind, bytes) {
  return { kind: kind, bytes: bytes || null };
}

function Joined(chunks, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// Reads url with these options:
//   maxBytes     the most the file may hold; one byte more refuses it
//   keep         false: the pieces are not kept (onPiece takes them)
//   onPiece      called with each piece as it arrives; false stops the read
//   onResponse   called with the response once its headers have come
//   onProgress   called with the bytes so far
// Resolves with an outcome; never rejects.
export async function ReadFile(url, options) {
  const maxBytes = options.maxBytes;
  const keep = options.keep !== false;
  const controller = new AbortController();
  openReads.add(controller);
  let stalled = false;
  let timer = 0;
  function WatchForStall() {
    clearTimeout(timer);
    timer = setTimeout(function () {
      stalled = true;
      controller.abort();
    }, stallMilliseconds);
  }
  function Stop(reader) {
    if (reader) reader.cancel().catch(function () {});
    controller.abort();
  }

  const chunks = [];
  let received = 0;
  let reader = null;
  try {
    if (hooks.ended) return Outcome("stopped");
    WatchForStall();
    const response = await fetch(url, { cache: "no-cache", signal: controller.signal });
    if (!response.ok) {
      Stop(null);
      return Outcome("missing");
    }
    // An announced size says what the body will hold only when the body is
    // sent as it is (a compressed one holds more once expanded).
    const announced = Number(response.headers.get("Content-Length"));
    if (!response.headers.get("Content-Encoding") && announced > maxBytes) {
      Stop(null);
      return Outcome("refused");
    }
    if (options.onResponse) options.onResponse(response);
    if (!response.body) return Outcome("whole", new Uint8Array(0));
    reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      WatchForStall();
      received += value.length;
      if (received > maxBytes) {
        chunks.length = 0;
        Stop(reader);
        return Outcome("refused");
      }
      if (keep) chunks.push(value);
      if (options.onPiece && !options.onPiece(value)) {
        chunks.length = 0;
        Stop(reader);
        return Outcome("stopped");
      }
      if (options.onProgress) options.onProgress(received);
    }
    return Outcome("whole", keep ? Joined(chunks, received) : null);
  } catch (error) {
    chunks.length = 0;
    Stop(reader);
    return Outcome(stalled ? "stalled" : hooks.ended ? "stopped" : "missing");
  } finally {
    clearTimeout(timer);
    openReads.delete(controller);
  }
}

// Ends every read in progress (the greeting has ended, or the tab closes).
export function StopAllReads() {
  for (const controller of openReads) controller.abort();
  openReads.clear();
}
