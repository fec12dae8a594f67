// The calls the browser backend makes into the page, whose bodies are
// JavaScript (web_bridge.js, linked with --js-library). Calls marked "waits"
// give the page back to the browser until it answers (Asyncify), so they
// must be named in the link's ASYNCIFY_IMPORTS (CMakeLists.txt).
#pragma once

#include <emscripten/html5.h>

#include <cstdint>

// What the browser reports, as the page's script queues it; the page writes
// the same numbers (eventKinds in site/page-shared.js).
enum WebEventKind {
    WebEventNone = 0,
    WebEventKeyDown = 1,
    WebEventKeyUp = 2,
    WebEventHidden = 3,
    WebEventVisible = 4,
    WebEventLeftFullscreen = 5,
    WebEventDoubleTap = 6,
    WebEventCanvasResized = 7,    // the canvas's displayed size changed
    WebEventContextLost = 8,      // the scene's WebGL context was taken away
    WebEventContextRestored = 9,  // and given back (a new, empty one)
};

extern "C" {

// The canvas and the page.
int WebCreateCanvas(int width, int height);  // 0 when a canvas is up or the greeting ended
void WebShowCanvas();
void WebRemoveCanvas();
// Sets the canvas's drawing buffer to its displayed size in device pixels
// (at most the page's widest buffer) and writes that size; 0, leaving the
// buffer as it is, while the canvas is not displayed.
int WebFitCanvas(int* width, int* height);
void WebSetTitle(const char* title);
int WebPageHidden();
int WebScreenSide(int height);  // the screen's width, or its height when height is not 0
void WebSetCursorHidden(int hidden);
int WebIsFullscreen();
int WebEnterFullscreen();         // waits; 0 when the browser refuses
void WebExitFullscreen();         // waits
void WebPresentFrame(int drawn);  // waits for the next animation frame; drawn 0: nothing was
// The next queued event (a WebEventKind, WebEventNone when none is left);
// for keys its key and code names and whether Alt was held.
int WebTakeEvent(char* key, int keySize, char* code, int codeSize, int* alt);

// The GL context: the page's attributes written over the defaults.
void WebFillGlContextAttributes(EmscriptenWebGLContextAttributes* attributes);
void WebLoseContext();
void WebReleaseGlNames();  // once no context is left: Emscripten's GL tables emptied

// Notices and the end.
int WebShowNotice(const char* text, const char* caption, const char* icon, int yesNo);  // waits; 0 on failure
void WebShowEndCard(int status);
void WebWaitForever();  // waits for ever

// Files and pictures: each result is kept on the page until taken.
double WebFetchFile(const char* url, double maxBytes);  // waits; the size, or -1
void WebTakeFetchedBytes(unsigned char* target);
// Starts reading a file as it arrives; the page hands each piece to
// WebFilePieceBuffer and WebFilePieceArrived and the end to
// WebFileArrivalEnded (web_files.cpp), all under this number.
void WebStartFileArrival(const char* url, double maxBytes, int number);
unsigned char* WebFilePieceBuffer(int number, int size);  // defined in C++, called by the page
int WebFilePieceArrived(int number, int size);            // defined in C++, called by the page
void WebFileArrivalEnded(int number, int whole);          // defined in C++, called by the page
int WebDecodePicture(const unsigned char* bytes, int size, int* width, int* height);  // waits; 0 on failure
void WebTakeDecodedPixels(unsigned char* target);

// Sound: the page's Web Audio output pulls frames through WebSoundFill.
int WebOpenAudio(int rate, int frames);  // 0 without an audio context
void WebCloseAudio();
int16_t* WebSoundFill(int frameCount);  // defined in C++, called by the page

}  // extern "C"
