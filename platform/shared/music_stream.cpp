// Ogg Vorbis music streams over checked file bytes: decoding with stb_vorbis
// one Vorbis packet at a time, a downmix of every layout to stereo (mono
// spread to both sides), linear resampling to the output rate, and a seamless
// wrap from the last frame of the music to its first.
#include "platform/shared/music_stream.h"

#include "platform/shared/music_decoder_memory.h"

#include <cstring>
#include <new>
#include <utility>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include "stb_vorbis.h"

struct MusicStream {
    std::shared_ptr<const MusicSource> source;
    stb_vorbis* decoder;
    double step;      // source frames per output frame
    double position;  // how far the output stands between current and next, 0..1
    float current[2];
    float next[2];
    bool currentValid;
    bool nextValid;
    float** block;                         // the decoder's latest packet, valid until it decodes again
    float leftWeights[maxMusicChannels];   // each channel's share of the left side
    float rightWeights[maxMusicChannels];  // and of the right
    int blockFrames;
    int blockIndex;
    uint64_t passFrames;  // frames taken since the music last started from its beginning
};

namespace {

constexpr int minMusicRate = 1000;
constexpr int maxMusicRate = 192000;
// Tags (title, artist and the like) fit easily in this; the decoder's memory
// for it stays far below its budget (stb_vorbis_build.c).
constexpr size_t maxCommentPacketBytes = 256 * 1024;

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

uint32_t ReadLittle32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The second packet of the stream (the comment header), gathered from the
// pages that start at offset. False when the pages end first, are not Ogg
// pages, or the packet is larger than maxBytes.
bool GatherCommentPacket(const unsigned char* data, size_t size, size_t offset, size_t maxBytes,
                         std::vector<unsigned char>* packet) {
    for (size_t page = offset;;) {
        if (size < 27 || page > size - 27) return false;
        if (std::memcmp(data + page, "OggS", 4) != 0 || data[page + 4] != 0) return false;
        size_t segments = data[page + 26];
        size_t body = page + 27 + segments;
        if (body > size) return false;
        for (size_t i = 0; i < segments; ++i) {
            size_t length = data[page + 27 + i];
            if (length > size - body || packet->size() + length > maxBytes) return false;
            packet->insert(packet->end(), data + body, data + body + length);
            body += length;
            if (length < 255) return true;  // a short segment ends the packet
        }
        page = body;
    }
}

// The decoder trusts the lengths in the comment header and cannot recover
// when memory for them is refused, so they are checked against the packet
// that holds them before it sees the file.
bool CommentHeaderIsSound(const std::vector<unsigned char>& packet) {
    size_t size = packet.size();
    if (size < 7 + 4 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
    size_t at = 7;
    uint32_t vendorLength = ReadLittle32(packet.data() + at);
    at += 4;
    if (vendorLength > size - at || size - at - vendorLength < 4) return false;
    at += vendorLength;
    uint32_t count = ReadLittle32(packet.data() + at);
    at += 4;
    if (count > (size - at) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 4) return false;
        uint32_t length = ReadLittle32(packet.data() + at);
        at += 4;
        if (length > size - at) return false;
        at += length;
    }
    return true;
}

// stb_vorbis_open_memory, giving back whatever a failed opening left allocated.
stb_vorbis* OpenDecoder(const std::vector<unsigned char>& bytes) {
    int error = 0;
    BeginMusicDecoderOpening();
    stb_vorbis* decoder =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    EndMusicDecoderOpening(decoder != nullptr);
    return decoder;
}

// The next frame of the music at its own rate. At the end of the music it
// starts again from the beginning when looping; false when it has ended, or
// when a whole pass gave nothing (so a broken file cannot spin here).
bool TakeSourceFrame(MusicStream* stream, bool loop, float* frame) {
    for (;;) {
        if (stream->blockIndex < stream->blockFrames) {
            int i = stream->blockIndex++;
            float left = 0.0f, right = 0.0f;
            for (int c = 0; c < stream->source->format.channels; ++c) {
                left += stream->block[c][i] * stream->leftWeights[c];
                right += stream->block[c][i] * stream->rightWeights[c];
            }
            frame[0] = left;
            frame[1] = right;
            ++stream->passFrames;
            return true;
        }
        int channels = 0;
        float** output = nullptr;
        int frames = stb_vorbis_get_frame_float(stream->decoder, &channels, &output);
        if (frames > 0 && output && channels == stream->source->format.channels) {
            stream->block = output;
            stream->blockFrames = frames;
            stream->blockIndex = 0;
            continue;
        }
        // The end of the music, or a packet that does not decode: both end the pass.
        stream->blockFrames = stream->blockIndex = 0;
        if (!loop || stream->passFrames == 0) return false;
        if (!stb_vorbis_seek_start(stream->decoder)) return false;
        stream->passFrames = 0;
    }
}

MusicStream* StartStream(const std::shared_ptr<const MusicSource>& source, stb_vorbis* decoder,
                         int outputRate) {
    MusicStream* stream = new (std::nothrow) MusicStream{};
    if (!stream) {
        stb_vorbis_close(decoder);
        return nullptr;
    }
    stream->source = source;
    stream->decoder = decoder;
    stream->step = static_cast<double>(source->format.rate) / outputRate;
    SetDownmixWeights(source->format.channels, stream);
    // The first two frames never wrap: music shorter than that plays once.
    stream->currentValid = TakeSourceFrame(stream, false, stream->current);
    stream->nextValid = stream->currentValid && TakeSourceFrame(stream, false, stream->next);
    if (!stream->nextValid) stream->next[0] = stream->next[1] = 0.0f;
    if (!stream->currentValid) {
        CloseMusicStream(stream);
        return nullptr;
    }
    return stream;
}

}  // namespace

bool LooksLikeOggVorbis(const unsigned char* data, size_t size, MusicFormat* format) {
    // The first Ogg page: "OggS", version 0, flags with "first page of a
    // stream" and not "continued packet", then its segment table.
    constexpr size_t pageHeaderBytes = 27;
    constexpr size_t identificationBytes = 30;
    if (!data || size < pageHeaderBytes) return false;
    if (std::memcmp(data, "OggS", 4) != 0 || data[4] != 0) return false;
    if ((data[5] & 0x02) == 0 || (data[5] & 0x01) != 0) return false;
    size_t segments = data[26];
    size_t bodyStart = pageHeaderBytes + segments;
    // The identification header is one packet of exactly 30 bytes, alone on
    // the first page.
    if (segments != 1 || size < bodyStart + identificationBytes) return false;
    if (data[pageHeaderBytes] != identificationBytes) return false;

    const unsigned char* packet = data + bodyStart;
    if (packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    if (ReadLittle32(packet + 7) != 0) return false;  // Vorbis I
    int channels = packet[11];
    uint32_t rate = ReadLittle32(packet + 12);
    int shortBlock = packet[28] & 0x0f;
    int longBlock = packet[28] >> 4;
    if (channels < 1 || channels > maxMusicChannels) return false;
    if (rate < static_cast<uint32_t>(minMusicRate) || rate > static_cast<uint32_t>(maxMusicRate))
        return false;
    if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock) return false;
    if ((packet[29] & 1) == 0) return false;  // framing bit

    std::vector<unsigned char> comments;
    if (!GatherCommentPacket(data, size, bodyStart + identificationBytes, maxCommentPacketBytes, &comments) ||
        !CommentHeaderIsSound(comments))
        return false;
    if (format) *format = MusicFormat{channels, static_cast<int>(rate)};
    return true;
}

bool OpenMusic(std::vector<unsigned char> bytes, int outputRate, std::shared_ptr<const MusicSource>* source,
               MusicStream** firstStream) {
    MusicFormat format;
    if (outputRate <= 0 || bytes.size() > maxMusicFileBytes) return false;
    if (!LooksLikeOggVorbis(bytes.data(), bytes.size(), &format)) return false;

    std::shared_ptr<MusicSource> checked;
    try {
        checked = std::make_shared<MusicSource>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    checked->bytes = std::move(bytes);
    checked->format = format;

    stb_vorbis* decoder = OpenDecoder(checked->bytes);
    if (!decoder) return false;
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    // The length from the last page's position, before anything is played:
    // 0 when it cannot be found, saturated when it does not fit.
    unsigned int frames = stb_vorbis_stream_length_in_samples(decoder);
    bool playable = info.channels == format.channels &&
                    info.sample_rate == static_cast<unsigned int>(format.rate) && frames > 0 &&
                    frames < 0xfffffffeu && static_cast<double>(frames) <= maxMusicSeconds * format.rate &&
                    stb_vorbis_seek_start(decoder) != 0;
    if (!playable) {
        stb_vorbis_close(decoder);
        return false;
    }
    checked->frames = frames;

    MusicStream* stream = StartStream(checked, decoder, outputRate);
    if (!stream) return false;
    *source = std::move(checked);
    *firstStream = stream;
    return true;
}

MusicStream* OpenMusicStream(const std::shared_ptr<const MusicSource>& source, int outputRate) {
    if (!source || outputRate <= 0) return nullptr;
    stb_vorbis* decoder = OpenDecoder(source->bytes);
    if (!decoder) return nullptr;
    return StartStream(source, decoder, outputRate);
}

bool MixMusicStream(MusicStream* stream, float* mix, int frameCount, bool loop) {
    if (!stream) return false;
    for (int i = 0; i < frameCount; ++i) {
        while (stream->position >= 1.0) {
            stream->current[0] = stream->next[0];
            stream->current[1] = stream->next[1];
            stream->currentValid = stream->nextValid;
            stream->nextValid = stream->nextValid && TakeSourceFrame(stream, loop, stream->next);
            if (!stream->nextValid) stream->next[0] = stream->next[1] = 0.0f;
            stream->position -= 1.0;
        }
        if (!stream->currentValid) return false;
        // At equal rates the position stays 0, and each frame passes unchanged.
        float along = static_cast<float>(stream->position);
        mix[2 * i] += stream->current[0] + (stream->next[0] - stream->current[0]) * along;
        mix[2 * i + 1] += stream->current[1] + (stream->next[1] - stream->current[1]) * along;
        stream->position += stream->step;
    }
    return true;
}

void CloseMusicStream(MusicStream* stream) {
    if (!stream) return;
    stb_vorbis_close(stream->decoder);
    delete stream;
}
