// The JavaScript half of the browser backend, linked into solvinter.js with
// --js-library: every call the program's C++ makes into the page goes
// through one of these functions (declared in web_bridge.h). The page's own
// script (site/) owns the DOM and exposes it as window.SolvinterPage; the
// values the page and the program share (the event kinds, the WebGL context
// attributes...) are the page's, in site/page-shared.js, because the page
// needs them before the program's code has come.
//
// Functions that wait for the browser return through Asyncify; each of them
// is listed in ASYNCIFY_IMPORTS (CMakeLists.txt).

mergeInto(LibraryManager.library, {
  // The canvas and the page -------------------------------------------------

  WebCreateCanvas: function (width, height) {
    return SolvinterPage.createCanvas(width, height);
  },
  WebShowCanvas: function () {
    SolvinterPage.showCanvas();
  },
  WebRemoveCanvas: function () {
    SolvinterPage.removeCanvas();
  },
  WebFitCanvas: function (width, height) {
    const size = SolvinterPage.fitCanvas();
    if (!size) return 0;
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
    return 1;
  },
  WebSetTitle: function (title) {
    document.title = UTF8ToString(title);
  },
  WebPageHidden: function () {
    return document.hidden ? 1 : 0;
  },
  WebScreenSide: function (height) {
    return height ? screen.height : screen.width;
  },
  WebSetCursorHidden: function (hidden) {
    SolvinterPage.setCursorHidden(hidden != 0);
  },
  WebIsFullscreen: function () {
    return SolvinterPage.isFullscreen() ? 1 : 0;
  },
  WebEnterFullscreen: function () {
    return Asyncify.handleAsync(async function () {
      return (await SolvinterPage.enterFullscreen()) ? 1 : 0;
    });
  },
  WebExitFullscreen: function () {
    return Asyncify.handleAsync(async function () {
      await SolvinterPage.exitFullscreen();
    });
  },
  WebPresentFrame: function (drawn) {
    return Asyncify.handleAsync(async function () {
      await SolvinterPage.presentFrame(drawn != 0);
    });
  },

  // The next event the page has queued: its kind, and for keys the key's
  // name, where it is and whether Alt was held.
  WebTakeEvent: function (key, keySize, code, codeSize, alt) {
    const event = SolvinterPage.events.shift();
    if (!event) return 0;
    stringToUTF8(event.key || "", key, keySize);
    stringToUTF8(event.code || "", code, codeSize);
    HEAP32[alt >> 2] = event.alt ? 1 : 0;
    return event.kind;
  },

  // The GL context -----------------------------------------------------------

  // The page's context attributes, over the defaults already in the struct.
  WebFillGlContextAttributes: function (attributes) {
    const wanted = SolvinterPage.webglAttributes;
    const a = attributes >> 2;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.alpha }}} >> 2)] = wanted.alpha ? 1 : 0;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.depth }}} >> 2)] = wanted.depth ? 1 : 0;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.stencil }}} >> 2)] = wanted.stencil ? 1 : 0;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.antialias }}} >> 2)] = wanted.antialias ? 1 : 0;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.premultipliedAlpha }}} >> 2)] =
      wanted.premultipliedAlpha ? 1 : 0;
    HEAP32[a + ({{{ C_STRUCTS.EmscriptenWebGLContextAttributes.preserveDrawingBuffer }}} >> 2)] =
      wanted.preserveDrawingBuffer ? 1 : 0;
  },

  // Gives up the canvas's WebGL context now rather than when the canvas is
  // collected: browsers keep only a few.
  WebLoseContext: function () {
    SolvinterPage.loseContext();
  },

  // Emscripten gives every GL object and context a name from one counter
  // that only grows, and keeps a slot for each name up to it in every table:
  // each switch of the window would leave some hundred empty slots in each.
  // Once the last context is gone, every name in the tables belonged to a
  // context that no longer exists, so they are emptied and names start
  // again from 1.
  WebReleaseGlNames__deps: ["$GL"],
  WebReleaseGlNames: function () {
    if (GL.contexts.some(function (context) { return context; })) return;
    const tables = [GL.contexts, GL.buffers, GL.programs, GL.framebuffers, GL.renderbuffers, GL.textures,
                    GL.shaders, GL.vaos, GL.queries, GL.samplers, GL.transformFeedbacks, GL.syncs];
    for (const table of tables) {
      if (Array.isArray(table)) table.length = 0;
    }
    GL.counter = 1;
  },

  // Notices, the end ---------------------------------------------------------

  // Resolves with the answer's code once a button is pressed; 0 without a page.
  WebShowNotice: function (text, caption, icon, yesNo) {
    return Asyncify.handleAsync(async function () {
      if (!window.SolvinterPage) return 0;
      return await SolvinterPage.showNotice(UTF8ToString(caption), UTF8ToString(text), UTF8ToString(icon),
                                            yesNo != 0);
    });
  },
  WebShowEndCard: function (status) {
    if (window.SolvinterPage) SolvinterPage.showEndCard(status);
  },
  WebWaitForever: function () {
    return Asyncify.handleAsync(async function () {
      await new Promise(function () {});
    });
  },

  // Files and pictures ---------------------------------------------------------

  // Reads the URL whole through the page's reader (or takes the page's early
  // read of it) and keeps its bytes here until WebTakeFetchedBytes copies
  // them. The size, or -1 when it is missing, failed, stalled or is larger
  // than maxBytes.
  WebFetchFile: function (url, maxBytes) {
    return Asyncify.handleAsync(async function () {
      Module.solvinterFetched = null;
      let address;
      try {
        address = new URL(UTF8ToString(url), document.baseURI).href;
      } catch (error) {
        return -1;
      }
      const outcome = await SolvinterPage.readWhole(address, maxBytes);
      if (outcome.kind != "whole" || !outcome.bytes || outcome.bytes.length == 0) return -1;
      Module.solvinterFetched = outcome.bytes;
      return outcome.bytes.length;
    });
  },
  // Reads the URL as it arrives: each piece is copied into the program's
  // room for it (WebFilePieceBuffer) and handed over (WebFilePieceArrived),
  // between the program's waits; the end is WebFileArrivalEnded. Returns at
  // once.
  WebStartFileArrival: function (url, maxBytes, number) {
    let address = null;
    try {
      address = new URL(UTF8ToString(url), document.baseURI).href;
    } catch (error) {}
    const sink = {
      piece: function (bytes) {
        if (bytes.length == 0) return true;
        const at = _WebFilePieceBuffer(number, bytes.length);
        if (!at) return false;
        HEAPU8.set(bytes, at);
        return _WebFilePieceArrived(number, bytes.length) != 0;
      },
      end: function (whole) {
        _WebFileArrivalEnded(number, whole ? 1 : 0);
      },
    };
    if (address) {
      SolvinterPage.readArriving(address, maxBytes, sink);
    } else {
      Promise.resolve().then(function () {
        sink.end(false);
      });
    }
  },
  WebTakeFetchedBytes: function (target) {
    HEAPU8.set(Module.solvinterFetched, target);
    Module.solvinterFetched = null;
  },

  // Decodes JPEG bytes with the browser (no colour management, so the values
  // are the file's own) and keeps the RGBA pixels until WebTakeDecodedPixels.
  // 0 when the browser cannot decode them.
  WebDecodePicture: function (bytes, size, width, height) {
    return Asyncify.handleAsync(async function () {
      Module.solvinterDecoded = null;
      try {
        const blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: "image/jpeg" });
        const image = await SolvinterPage.duringWait(
          createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" }));
        const w = image.width;
        const h = image.height;
        if (w <= 0 || h <= 0) return 0;
        const canvas = typeof OffscreenCanvas != "undefined" ? new OffscreenCanvas(w, h)
                                                             : document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        const context = canvas.getContext("2d", { willReadFrequently: true });
        context.drawImage(image, 0, 0);
        if (image.close) image.close();
        Module.solvinterDecoded = context.getImageData(0, 0, w, h).data;
        HEAP32[width >> 2] = w;
        HEAP32[height >> 2] = h;
        return 1;
      } catch (error) {
        return 0;
      }
    });
  },
  WebTakeDecodedPixels: function (target) {
    HEAPU8.set(Module.solvinterDecoded, target);
    Module.solvinterDecoded = null;
  },

  // Sound ---------------------------------------------------------------------

  // The processor's callback when the context plays at the program's rate:
  // each output frame is one frame pulled from the mixer.
  $WebCopyFrames: function (left, right) {
    const count = left.length;
    const at = _WebSoundFill(count) >> 1;
    for (let i = 0; i < count; ++i) {
      left[i] = HEAP16[at + 2 * i] / 32768;
      right[i] = HEAP16[at + 2 * i + 1] / 32768;
    }
  },

  // A linear resampler for a context at another rate than the program's:
  // step is the program's frames per output frame. Returns the function
  // that fills one callback's output.
  $WebResampler: function (step) {
    // Frames pulled but not yet played, and where the next output frame
    // falls among them.
    let pendingLeft = [];
    let pendingRight = [];
    let position = 0;
    return function (left, right) {
      const count = left.length;
      const wanted = Math.floor(position + count * step) + 2;
      if (pendingLeft.length < wanted) {
        const more = wanted - pendingLeft.length;
        const at = _WebSoundFill(more) >> 1;
        for (let i = 0; i < more; ++i) {
          pendingLeft.push(HEAP16[at + 2 * i] / 32768);
          pendingRight.push(HEAP16[at + 2 * i + 1] / 32768);
        }
      }
      for (let i = 0; i < count; ++i) {
        const index = Math.floor(position);
        const weight = position - index;
        left[i] = pendingLeft[index] + (pendingLeft[index + 1] - pendingLeft[index]) * weight;
        right[i] = pendingRight[index] + (pendingRight[index + 1] - pendingRight[index]) * weight;
        position += step;
      }
      const played = Math.floor(position);
      pendingLeft = pendingLeft.slice(played);
      pendingRight = pendingRight.slice(played);
      position -= played;
    };
  },

  // Connects processor -> gain -> destination on the page's context; the
  // gain node is the output the page's hooks name. 0 when there is no
  // context.
  WebOpenAudio__deps: ["$WebCopyFrames", "$WebResampler"],
  WebOpenAudio: function (rate, frames) {
    const hooks = window.solvinter || (window.solvinter = {});
    const context = hooks.audioContext;
    if (!context || !context.createScriptProcessor) return 0;
    try {
      const processor = context.createScriptProcessor(frames, 0, 2);
      const output = context.createGain();
      const step = rate / context.sampleRate;
      const fill = step == 1 ? WebCopyFrames : WebResampler(step);
      processor.onaudioprocess = function (event) {
        fill(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      };
      processor.connect(output);
      output.connect(context.destination);
      hooks.solvinterProcessor = processor;
      hooks.audioOutput = output;
      if (context.state != "running") context.resume().catch(function () {});
      return 1;
    } catch (error) {
      return 0;
    }
  },

  WebCloseAudio: function () {
    const hooks = window.solvinter || {};
    if (hooks.solvinterProcessor) {
      hooks.solvinterProcessor.onaudioprocess = null;
      hooks.solvinterProcessor.disconnect();
      hooks.solvinterProcessor = null;
    }
    // The output node stays connected, to the speakers and to whatever a
    // listener put on it: it carries silence from now on.
  },
});
