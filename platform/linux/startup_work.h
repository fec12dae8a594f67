// The start-up work that needs no GL context, done on one worker thread
// while the program's first question waits: the verse face looked up and its
// 256 glyphs resolved, the scene's two pictures decoded, then its music read
// and checked, with its first stream opened. The program's
// own thread and the order of its calls stay as they are: each service call
// takes what the worker prepared for it when that is done, waits for it
// while the worker is at it, and otherwise takes the job from the worker and
// does it itself. What the worker prepared is checked against the file as it
// is at the call (picture_jpeg.cpp, glyph_outlines.cpp, TakePreparedMusic),
// so a file changed or removed in between is read again or found missing, as
// without a worker.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/picture_jpeg.h"
#include "platform/platform.h"
#include "platform/shared/music_source.h"
#include "platform/shared/music_stream.h"
#include "platform/shared/picture_cache.h"

// Starts the worker for the current directory as it is now. Whatever an
// earlier worker left unclaimed is dropped first.
void BeginStartupWork();
// For the backends, as each scene window is made: once every picture and the
// music of the last preparation have been taken, the worker decodes the
// pictures and reads the music again for the window's start-up (the kept
// form of a picture is its encoded bytes, a closed sound layer keeps no
// music, and the window's GL context takes longer to make than both).
// Nothing unless BeginStartupWork has run.
void PrepareSceneFilesAgain();
// Waits until the worker has done every job it still has (for the tests).
void WaitForStartupWork();
// Lets the worker finish the job it is at, skips the rest and drops what was
// not claimed. Harmless without a worker; runs at exit too.
void EndStartupWork();

// For PlatformCreateFont: the font the worker looked up for this face name,
// its glyphs made the kept geometry (glyph_outlines.h); null when the caller
// has to look it up itself (no worker, another name, a failed look-up, a
// font file changed since, or already taken).
FontHandle TakePreparedFont(const char* faceName);
// For a backend that has the scene's GL context before the program asks for
// it (the SDL backend, while the first question waits): waits until the
// worker has resolved the verse face, asking stopWithin(ms), which may wait
// that long, between looks; then records the face's lists ahead
// (RecordGlyphListsAhead) in the current context, named by contextKey, at
// the scene's extrusion and format. The face stays the worker's, for
// PlatformCreateFont to take. False, recording nothing, when stopWithin said
// to stop first or there is no face (no worker, a failed look-up, taken).
bool RecordSceneGlyphListsAhead(const void* contextKey,
                                const std::function<bool(int milliseconds)>& stopWithin);
// For PlatformLoadPicture: the picture the worker decoded from this path,
// when the file has not changed since (its stamp is now); its bytes are then
// kept (picture_cache.h). Null when the caller has to decode it itself.
std::shared_ptr<const DecodedPicture> TakePreparedPicture(const std::string& path, const FileStamp& now);
// For PlatformSoundLoadSample (a PreparedMusicHook, sound_mixer.h): the
// music the worker read from this file name in the current directory, when
// the file has not changed since, its first stream at outputRate. False when
// the caller has to read the file itself (no worker, another file, a file
// changed, removed or not music, or already taken).
bool TakePreparedMusic(const std::string& localName, int outputRate,
                       std::shared_ptr<const MusicSource>* source, MusicStream** firstStream);
