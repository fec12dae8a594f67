// The page's audio context. Sound may start only inside a user gesture: the
// first answer to a notice makes it, at the program's rate where the
// browser allows.
import { hooks } from "./page-hooks.js";
import { audioRate } from "./page-shared.js";

export function UnlockAudio() {
  if (hooks.audioContext) {
    if (hooks.audioContext.state === "suspended") hooks.audioContext.resume().catch(function () {});
    return;
  }
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextType) return;
  let context = null;
  try {
    context = new AudioContextType({ sampleRate: audioRate });
  } catch (error) {
    try {
      context = new AudioContextType();
    } catch (again) {
      return;
    }
  }
  hooks.audioContext = context;
  if (context.state === "suspended") context.resume().catch(function () {});
}
