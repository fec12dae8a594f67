// The start-up worker of the Linux backends (startup_work.h): one thread, a
// job per prepared result, one lock over the jobs' states. The worker never
// touches what the program's thread uses (the kept pictures and glyphs, GL,
// the sound layer's samples): its results wait in their job until the call
// that wants them takes them over on the program's thread, which may also
// record lists from the resolved face before then.
#include "platform/linux/startup_work.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/file_stamp.h"
#include "platform/linux/glyph_outlines.h"
#include "platform/linux/picture_jpeg.h"
#include "platform/shared/data_files.h"
#include "platform/shared/music_stream.h"
#include "platform/shared/picture_cache.h"
#include "platform/shared/sound_mixer.h"

namespace {

// What the scene's start-up asks for: the verse's face at a deviation of one
// design unit, its lists extruded by 0.2 em as filled polygons, and its
// pictures in the order it loads them. A call for anything else finds
// nothing prepared and does its own work.
const char preparedFaceName[] = "Arial";
const float preparedDeviation = 0.0f;
const float preparedExtrusion = 0.2f;
const GlyphFormat preparedFormat = GlyphFormatPolygons;
const char* const preparedPictures[] = {"data\\snow.jpg", "data\\fon.jpg"};
const size_t preparedPictureCount = sizeof preparedPictures / sizeof preparedPictures[0];
// How long a wait for the resolved face goes between looks at it, in
// milliseconds: the time the face may lie ready unnoticed.
const int faceLookInterval = 1;
// The picture loader takes resolved paths of at most 259 characters; a longer
// one never reaches the picture service, so it is not decoded for nothing.
const size_t maxLoadedPathLength = 259;
// The scene's music, and the rate the scene starts the sound layer at, for
// which its first stream is opened.
const char preparedMusic[] = ".\\data\\Cristmas.ogg";
const int preparedMusicRate = 44100;

// Queued: the worker will do it. Running: the worker is at it. Done: its
// result waits to be taken. Taken: the program's thread has it, or does it.
enum JobState { JobQueued, JobRunning, JobDone, JobTaken };

struct FontJob {
    JobState state = JobTaken;
    FontHandle font = nullptr;
    std::shared_ptr<ResolvedFace> glyphs;
};

struct PictureJob {
    JobState state = JobTaken;
    std::string path;
    PictureFile file;
    std::shared_ptr<const DecodedPicture> picture;
};

struct StreamCloser {
    void operator()(MusicStream* stream) const { CloseMusicStream(stream); }
};

struct MusicJob {
    JobState state = JobTaken;
    std::string path;
    FileStamp stamp{};
    bool unchanged = false;  // the file had that stamp before and after it was read
    std::shared_ptr<const MusicSource> source;
    std::unique_ptr<MusicStream, StreamCloser> firstStream;
};

struct StartupWork {
    std::mutex mutex;
    std::condition_variable jobFinished;
    std::thread worker;
    bool stopping = false;
    bool started = false;  // by BeginStartupWork, until EndStartupWork
    FontJob font;
    PictureJob pictures[preparedPictureCount];
    MusicJob music;
};

// Never destroyed: a worker still running when the process exits must not
// meet a destroyed lock (EndStartupWork, registered with atexit, stops it).
StartupWork& Work() {
    static StartupWork* work = new StartupWork;
    return *work;
}

// With the lock held: whether the worker may start this job, which it then has.
bool StartJob(StartupWork& work, JobState* state) {
    if (work.stopping || *state != JobQueued) return false;
    *state = JobRunning;
    return true;
}

void FinishJob(StartupWork& work, JobState* state) {
    *state = JobDone;
    work.jobFinished.notify_all();
}

// With the lock held: waits while the worker is at the job, then takes it.
// True when the worker did it, false when the caller has to.
bool ClaimJob(StartupWork& work, JobState* state, std::unique_lock<std::mutex>& lock) {
    work.jobFinished.wait(lock, [&] { return *state != JobRunning; });
    bool done = *state == JobDone;
    *state = JobTaken;
    return done;
}

void RunWorker() {
    StartupWork& work = Work();
    std::unique_lock<std::mutex> lock(work.mutex);
    if (StartJob(work, &work.font.state)) {
        lock.unlock();
        FontHandle font = FindOutlineFont(preparedFaceName);
        std::shared_ptr<ResolvedFace> glyphs = ResolveWholeFace(font, preparedDeviation);
        lock.lock();
        work.font.font = font;
        work.font.glyphs = std::move(glyphs);
        FinishJob(work, &work.font.state);
    }
    for (PictureJob& job : work.pictures) {
        if (!StartJob(work, &job.state)) continue;
        std::string path = job.path;
        lock.unlock();
        PictureFile file;
        std::shared_ptr<const DecodedPicture> picture = DecodePictureFile(path, &file);
        lock.lock();
        job.file = std::move(file);
        job.picture = std::move(picture);
        FinishJob(work, &job.state);
    }
    if (StartJob(work, &work.music.state)) {
        std::string path = work.music.path;
        lock.unlock();
        FileStamp before{}, after{};
        std::shared_ptr<const MusicSource> source;
        MusicStream* firstStream = nullptr;
        bool opened =
            StampRegularFile(path, &before) && OpenMusicFile(path, preparedMusicRate, &source, &firstStream);
        bool unchanged = opened && StampRegularFile(path, &after) && after == before;
        lock.lock();
        work.music.stamp = before;
        work.music.unchanged = unchanged;
        work.music.source = std::move(source);
        work.music.firstStream.reset(firstStream);
        FinishJob(work, &work.music.state);
    }
}

// A data file's name in this folder, as the services resolve it.
std::string InFolder(const char* folder, const std::string& localName) {
    return std::string(folder) + PlatformPathSeparator() + localName;
}

// With the lock held: queues the pictures and the music of the current
// directory.
void QueueSceneFiles(StartupWork& work) {
    char folder[4096];
    const bool haveFolder = PlatformGetCurrentDirectory(folder, sizeof folder);
    for (size_t i = 0; i < preparedPictureCount; ++i) {
        PictureJob& job = work.pictures[i];
        job = PictureJob();
        job.path = haveFolder ? InFolder(folder, LocalDataName(preparedPictures[i])) : std::string();
        job.state = haveFolder && job.path.size() <= maxLoadedPathLength ? JobQueued : JobTaken;
    }
    work.music = MusicJob();
    work.music.path = haveFolder ? InFolder(folder, LocalDataName(preparedMusic)) : std::string();
    work.music.state = haveFolder ? JobQueued : JobTaken;
}

// With the lock held, no worker running: starts one for the queued jobs.
void StartWorker(StartupWork& work) {
    // The worker takes no signal: a stop signal goes to the thread that
    // handles it (the SDL backend's watcher), never to end the process here.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        work.worker = std::thread(RunWorker);
    } catch (const std::system_error&) {
        // No thread to be had: every call does its own work, as it always could.
        work.font.state = JobTaken;
        for (PictureJob& job : work.pictures) job.state = JobTaken;
        work.music.state = JobTaken;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void BeginStartupWork() {
    EndStartupWork();
    static const bool stoppedAtExit = std::atexit(EndStartupWork) == 0;
    (void)stoppedAtExit;
    SetPreparedFontHook(TakePreparedFont);
    SetPreparedPictureHook(TakePreparedPicture);
    SetPreparedMusicHook(TakePreparedMusic);
    StartupWork& work = Work();
    std::lock_guard<std::mutex> lock(work.mutex);
    work.started = true;
    work.font.state = JobQueued;
    QueueSceneFiles(work);
    StartWorker(work);
}

void PrepareSceneFilesAgain() {
    StartupWork& work = Work();
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        if (!work.started) return;
        // The first window's files may still wait for their call.
        for (const PictureJob& job : work.pictures)
            if (job.state != JobTaken) return;
        if (work.music.state != JobTaken) return;
    }
    // Every job is taken, so a worker still running is at the end of its
    // last one, and nothing of the program's thread waits for it.
    if (work.worker.joinable()) work.worker.join();
    std::lock_guard<std::mutex> lock(work.mutex);
    QueueSceneFiles(work);
    StartWorker(work);
}

void WaitForStartupWork() {
    StartupWork& work = Work();
    if (work.worker.joinable()) work.worker.join();
}

void EndStartupWork() {
    StartupWork& work = Work();
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        work.stopping = true;
    }
    if (work.worker.joinable()) work.worker.join();
    FontHandle unclaimedFont = nullptr;
    MusicJob unclaimedMusic;  // closed once the lock is let go
    {
        std::lock_guard<std::mutex> lock(work.mutex);
        work.stopping = false;
        work.started = false;
        unclaimedFont = std::exchange(work.font.font, nullptr);
        work.font.glyphs.reset();
        work.font.state = JobTaken;
        for (PictureJob& job : work.pictures) job = PictureJob();
        unclaimedMusic = std::exchange(work.music, MusicJob());
    }
    PlatformDeleteFont(unclaimedFont);
}

FontHandle TakePreparedFont(const char* faceName) {
    if (!faceName || std::strcmp(faceName, preparedFaceName) != 0) return nullptr;
    StartupWork& work = Work();
    std::unique_lock<std::mutex> lock(work.mutex);
    if (!ClaimJob(work, &work.font.state, lock)) return nullptr;
    FontHandle font = std::exchange(work.font.font, nullptr);
    std::shared_ptr<ResolvedFace> glyphs = std::move(work.font.glyphs);
    lock.unlock();
    if (font && KeepResolvedFace(glyphs, font)) return font;
    PlatformDeleteFont(font);
    return nullptr;
}

bool RecordSceneGlyphListsAhead(const void* contextKey,
                                const std::function<bool(int milliseconds)>& stopWithin) {
    StartupWork& work = Work();
    std::shared_ptr<const ResolvedFace> face;
    {
        std::unique_lock<std::mutex> lock(work.mutex);
        while (work.font.state == JobQueued || work.font.state == JobRunning) {
            lock.unlock();
            if (stopWithin(faceLookInterval)) return false;
            lock.lock();
        }
        // Done: the worker touches the job no more; only this thread takes it.
        if (work.font.state != JobDone || !work.font.font) return false;
        face = work.font.glyphs;
    }
    return face && RecordGlyphListsAhead(contextKey, *face, preparedExtrusion, preparedFormat);
}

std::shared_ptr<const DecodedPicture> TakePreparedPicture(const std::string& path, const FileStamp& now) {
    StartupWork& work = Work();
    std::unique_lock<std::mutex> lock(work.mutex);
    for (PictureJob& job : work.pictures) {
        if (job.state == JobTaken || job.path != path) continue;
        if (!ClaimJob(work, &job.state, lock)) return nullptr;
        PictureJob done = std::move(job);
        job = PictureJob();
        lock.unlock();
        // Only what the file still is: a file changed since is read again.
        if (!done.picture || !done.file.unchanged || !(done.file.stamp == now)) return nullptr;
        KeepPicture(path, done.file.stamp, done.file.bytes);
        return done.picture;
    }
    return nullptr;
}

bool TakePreparedMusic(const std::string& localName, int outputRate,
                       std::shared_ptr<const MusicSource>* source, MusicStream** firstStream) {
    char folder[4096];
    if (!PlatformGetCurrentDirectory(folder, sizeof folder)) return false;
    const std::string path = InFolder(folder, localName);
    StartupWork& work = Work();
    std::unique_lock<std::mutex> lock(work.mutex);
    if (work.music.state == JobTaken || work.music.path != path) return false;
    if (!ClaimJob(work, &work.music.state, lock)) return false;
    MusicJob done = std::exchange(work.music, MusicJob());
    lock.unlock();
    // Only what the file still is: a file changed or gone since is read
    // again (or found missing) by the caller, and nothing of it stays here.
    FileStamp now{};
    if (!done.source || !done.unchanged || !StampRegularFile(path, &now) || !(now == done.stamp))
        return false;
    if (outputRate != preparedMusicRate)
        done.firstStream.reset(OpenFirstMusicStream(done.source, outputRate));
    if (!done.firstStream) return false;
    *source = std::move(done.source);
    *firstStream = done.firstStream.release();
    return true;
}
