// Ogg Vorbis music streams over a music source: the kept pages staged a page
// at a time and decoded with stb_vorbis in push mode, one decoder per link,
// a downmix of every layout to stereo (mono spread to both sides), linear
// resampling of each link to the output rate, and a seamless wrap from the
// last frame of the music to its first.
#include "platform/shared/music_stream.h"

#include "platform/shared/ogg_pages.h"

#include <cstring>
#include <new>
#include <utility>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PULLDATA_API
#include "stb_vorbis.h"

struct MusicStream {
    std::shared_ptr<const MusicSource> source;
    int outputRate;
    // The pages of the current link that the decoder has not used yet.
    std::vector<unsigned char> staged;
    size_t stagedFrom, stagedTo;
    size_t readAt;     // the next kept page to stage
    size_t linkStart;  // where the current link's first page is kept
    stb_vorbis* decoder;
    int channels;
    double linkStep;                       // the link's frames per output frame
    float leftWeights[maxMusicChannels];   // each channel's share of the left side
    float rightWeights[maxMusicChannels];  // and of the right
    float** block;                         // the decoder's latest packet, valid until it decodes again
    int blockFrames;
    int blockIndex;
    uint64_t passFrames;  // frames taken since the music last started from its beginning
    bool ended;
    // The output stands between two source frames, current and next.
    double position;  // how far, 0..1
    double step, nextStep;
    float current[2];
    float next[2];
    bool currentValid, nextValid, nextIsEnd;
};

namespace {

// A packet and the page that ends it fit in this many staged bytes; real
// packets take a few kilobytes. A link whose packet does not fit ends there.
constexpr size_t maxStagedBytes = 1024u * 1024u + maxOggPageBytes;
// Room staged when a stream opens, so that the audio thread seldom grows it.
constexpr size_t initialStagedBytes = 2 * maxOggPageBytes;

// The stereo downmix of each channel count, in the channel order of Vorbis
// I: the front sides go to their own side whole; the centre (and a rear
// centre) to both sides at -3 dB; the side and rear channels to their own
// side at -3 dB; the low-frequency channel is left out. Each side's weights
// are then divided by their sum, so that full scale on every channel at once
// gives full scale, never more (a clipped or wrapped sum would crackle):
// mono and stereo stay as they are, and a 5.1 front channel alone plays at
// about -7.7 dB.
constexpr float whole = 1.0f;
constexpr float minusThreeDb = 0.70710678f;
struct ChannelShare {
    float left, right;
};
constexpr ChannelShare frontLeft{whole, 0}, frontRight{0, whole}, centre{minusThreeDb, minusThreeDb},
    backLeft{minusThreeDb, 0}, backRight{0, minusThreeDb}, lowFrequency{0, 0};
// Side and rear channels alike are backLeft / backRight.
const ChannelShare downmix[maxMusicChannels][maxMusicChannels] = {
    {{whole, whole}},                                                    // mono
    {frontLeft, frontRight},                                             // stereo
    {frontLeft, centre, frontRight},                                     // 3.0
    {frontLeft, frontRight, backLeft, backRight},                        // quadraphonic
    {frontLeft, centre, frontRight, backLeft, backRight},                // 5.0
    {frontLeft, centre, frontRight, backLeft, backRight, lowFrequency},  // 5.1
    // 6.1: sides, rear centre, low frequency.
    {frontLeft, centre, frontRight, backLeft, backRight, centre, lowFrequency},
    // 7.1: sides, rears, low frequency.
    {frontLeft, centre, frontRight, backLeft, backRight, backLeft, backRight, lowFrequency},
};

void SetDownmixWeights(int channels, MusicStream* stream) {
    const ChannelShare* layout = downmix[channels - 1];
    float leftSum = 0.0f, rightSum = 0.0f;
    for (int c = 0; c < channels; ++c) leftSum += layout[c].left, rightSum += layout[c].right;
    for (int c = 0; c < channels; ++c) {
        stream->leftWeights[c] = layout[c].left / leftSum;
        stream->rightWeights[c] = layout[c].right / rightSum;
    }
}

enum class Take { frame, starved, ended };
enum class Stage { staged, starved, linkEnded, musicEnded };

void CloseDecoder(MusicStream* stream) {
    if (stream->decoder) stb_vorbis_close(stream->decoder);
    stream->decoder = nullptr;
    stream->blockFrames = stream->blockIndex = 0;
    stream->stagedFrom = stream->stagedTo = 0;
}

// Copies the next kept page into the staged bytes, unless it begins another
// link (and the current one has begun) or has not arrived yet.
Stage StagePage(MusicStream* stream) {
    const MusicSource& source = *stream->source;
    MusicArrival arrival = MusicSourceArrival(source);
    if (arrival == MusicArrival::bad) return Stage::musicEnded;
    size_t stored = MusicSourceStoredBytes(source);
    if (stream->readAt >= stored) {
        return arrival == MusicArrival::arriving ? Stage::starved : Stage::musicEnded;
    }
    unsigned char header[oggPageHeaderBytes + 255];
    CopyStoredMusic(source, stream->readAt, oggPageHeaderBytes, header);
    size_t tableEnd = oggPageHeaderBytes + header[oggPageHeaderBytes - 1];
    CopyStoredMusic(source, stream->readAt + oggPageHeaderBytes, tableEnd - oggPageHeaderBytes,
                    header + oggPageHeaderBytes);
    size_t pageBytes = OggPageBytesWanted(header, tableEnd);
    if ((header[5] & oggPageFirst) && stream->readAt != stream->linkStart) return Stage::linkEnded;

    size_t held = stream->stagedTo - stream->stagedFrom;
    if (held + pageBytes > maxStagedBytes) return Stage::linkEnded;
    if (stream->stagedFrom > 0) {
        std::memmove(stream->staged.data(), stream->staged.data() + stream->stagedFrom, held);
        stream->stagedFrom = 0;
        stream->stagedTo = held;
    }
    if (stream->staged.size() < held + pageBytes) {
        try {
            stream->staged.resize(held + pageBytes);
        } catch (const std::bad_alloc&) {
            return Stage::linkEnded;
        }
    }
    CopyStoredMusic(source, stream->readAt, pageBytes, stream->staged.data() + stream->stagedTo);
    stream->stagedTo += pageBytes;
    stream->readAt += pageBytes;
    return Stage::staged;
}

// Opens a decoder on the link whose first page is next. Its header pages
// are kept all together, so they have all arrived once the first has.
Take OpenLink(MusicStream* stream) {
    stream->linkStart = stream->readAt;
    for (int packets = 0; packets < 3;) {
        size_t pageAt = stream->stagedTo;
        Stage staged = StagePage(stream);
        if (staged == Stage::starved && packets == 0) return Take::starved;
        if (staged != Stage::staged) return Take::ended;
        const unsigned char* page = stream->staged.data() + pageAt;
        for (int i = 0; i < page[oggPageHeaderBytes - 1]; ++i) packets += page[oggPageHeaderBytes + i] < 255;
    }
    int used = 0;
    stream->decoder = OpenMusicDecoder(stream->staged.data(), stream->stagedTo, &used);
    if (!stream->decoder) return Take::ended;
    stream->stagedFrom = static_cast<size_t>(used);
    stb_vorbis_info info = stb_vorbis_get_info(stream->decoder);
    stream->channels = info.channels;
    stream->linkStep = static_cast<double>(info.sample_rate) / stream->outputRate;
    SetDownmixWeights(info.channels, stream);
    return Take::frame;
}

// The next frame of the music at its link's rate, with that link's step.
// At the end of whole music it starts again from the beginning when
// looping, unless a whole pass gave nothing (so a broken file cannot spin
// here).
Take TakeSourceFrame(MusicStream* stream, bool loop, float* frame, double* step) {
    for (;;) {
        if (stream->blockIndex < stream->blockFrames) {
            int i = stream->blockIndex++;
            float left = 0.0f, right = 0.0f;
            for (int c = 0; c < stream->channels; ++c) {
                left += stream->block[c][i] * stream->leftWeights[c];
                right += stream->block[c][i] * stream->rightWeights[c];
            }
            frame[0] = left;
            frame[1] = right;
            *step = stream->linkStep;
            ++stream->passFrames;
            return Take::frame;
        }
        // Music found bad ends now, not once the stream has caught up with it.
        if (stream->ended || MusicSourceArrival(*stream->source) == MusicArrival::bad) {
            CloseDecoder(stream);
            stream->ended = true;
            return Take::ended;
        }
        if (!stream->decoder) {
            Take opened = OpenLink(stream);
            if (opened == Take::starved) {
                stream->stagedFrom = stream->stagedTo = 0;
                stream->readAt = stream->linkStart;
                return Take::starved;
            }
            if (opened == Take::ended) {
                CloseDecoder(stream);
                stream->ended = true;
                return Take::ended;
            }
            continue;
        }
        int channels = 0, frames = 0;
        float** output = nullptr;
        int used = stb_vorbis_decode_frame_pushdata(
            stream->decoder, stream->staged.data() + stream->stagedFrom,
            static_cast<int>(stream->stagedTo - stream->stagedFrom), &channels, &output, &frames);
        stream->stagedFrom += static_cast<size_t>(used);
        if (frames > 0 && output && channels == stream->channels) {
            stream->block = output;
            stream->blockFrames = frames;
            stream->blockIndex = 0;
            continue;
        }
        if (used > 0) continue;  // a packet skipped, or the decoder finding its place again
        Stage staged = StagePage(stream);
        if (staged == Stage::staged) continue;
        if (staged == Stage::starved) return Take::starved;
        CloseDecoder(stream);
        if (staged == Stage::linkEnded) continue;
        bool whole = MusicSourceArrival(*stream->source) == MusicArrival::whole;
        if (!loop || !whole || stream->passFrames == 0) {
            stream->ended = true;
            return Take::ended;
        }
        stream->readAt = 0;
        stream->passFrames = 0;
    }
}

// Moves the output on to the next source frame. False while that frame has
// not arrived.
bool ShiftFrames(MusicStream* stream, bool loop) {
    float frame[2] = {0.0f, 0.0f};
    double step = stream->nextStep;
    Take took = stream->nextIsEnd ? Take::ended : TakeSourceFrame(stream, loop, frame, &step);
    if (took == Take::starved) return false;
    stream->current[0] = stream->next[0];
    stream->current[1] = stream->next[1];
    stream->currentValid = stream->nextValid;
    stream->step = stream->nextStep;
    stream->next[0] = frame[0];
    stream->next[1] = frame[1];
    stream->nextValid = took == Take::frame;
    stream->nextIsEnd = took == Take::ended;
    stream->nextStep = step;
    stream->position -= 1.0;
    return true;
}

}  // namespace

bool OpenMusic(std::vector<unsigned char> bytes, int outputRate, std::shared_ptr<const MusicSource>* source,
               MusicStream** firstStream) {
    if (outputRate <= 0 || bytes.empty() || bytes.size() > maxMusicFileBytes) return false;
    std::shared_ptr<MusicSource> music = CreateMusicSource();
    if (!music) return false;
    AppendMusicBytes(music.get(), bytes.data(), bytes.size());
    std::vector<unsigned char>().swap(bytes);
    FinishMusicBytes(music.get(), MusicInputEnd::allArrived);
    TrimMusicSource(music.get());
    MusicStream* stream = OpenFirstMusicStream(music, outputRate);
    if (!stream) return false;
    *source = std::move(music);
    *firstStream = stream;
    return true;
}

MusicStream* OpenFirstMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate) {
    if (!source || MusicSourceArrival(*source) == MusicArrival::bad) return nullptr;
    MusicStream* stream = OpenMusicStream(source, outputRate);
    if (!stream) return nullptr;
    // The first two frames never wrap: music shorter than that plays once.
    while (stream->position >= 1.0 && ShiftFrames(stream, false)) {
    }
    if (!stream->currentValid) {
        CloseMusicStream(stream);
        return nullptr;
    }
    return stream;
}

MusicStream* OpenMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate) {
    if (!source || outputRate <= 0) return nullptr;
    MusicStream* stream = new (std::nothrow) MusicStream{};
    if (!stream) return nullptr;
    try {
        stream->staged.resize(initialStagedBytes);
    } catch (const std::bad_alloc&) {
        delete stream;
        return nullptr;
    }
    stream->source = source;
    stream->outputRate = outputRate;
    // Two frames short of the first: the first two taken fill current and next.
    stream->position = 2.0;
    stream->step = stream->nextStep = 1.0;
    return stream;
}

MusicMixed MixMusicStream(MusicStream* stream, float* mix, int frameCount, bool loop) {
    if (!stream) return MusicMixed::ended;
    for (int i = 0; i < frameCount; ++i) {
        while (stream->position >= 1.0) {
            if (!ShiftFrames(stream, loop)) return MusicMixed::waiting;
        }
        if (!stream->currentValid) return MusicMixed::ended;
        // At equal rates the position stays 0, and each frame passes unchanged.
        float along = static_cast<float>(stream->position);
        mix[2 * i] += stream->current[0] + (stream->next[0] - stream->current[0]) * along;
        mix[2 * i + 1] += stream->current[1] + (stream->next[1] - stream->current[1]) * along;
        stream->position += stream->step;
    }
    return MusicMixed::playing;
}

void CloseMusicStream(MusicStream* stream) {
    if (!stream) return;
    CloseDecoder(stream);
    delete stream;
}
