// Taking in the bytes of an Ogg Vorbis file as they arrive: page by page,
// each checked before anything keeps it; each link's headers gathered,
// checked and rewritten without its comments; its audio pages kept as they
// came. The kept pages go into fixed chunks that never move, and their
// count is published after they are written, so the streams read them on
// another thread without locks.
#include "platform/shared/music_source.h"

#include "platform/shared/music_decoder_memory.h"
#include "platform/shared/ogg_pages.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PULLDATA_API
#include "stb_vorbis.h"

namespace {

constexpr int minMusicRate = 1000;
constexpr int maxMusicRate = 192000;
constexpr size_t identificationBytes = 30;
// Vorbis set-up headers (the codebooks) take a few kilobytes; the decoder's
// memory for them is bounded separately (stb_vorbis_build.c).
constexpr size_t maxSetupPacketBytes = 1024u * 1024u;
constexpr size_t storeChunkBytes = 256u * 1024u;
// The kept pages are the file's own pages, less the comments, plus a
// rewritten page or two per link: far below twice the file cap.
constexpr size_t maxStoreChunks = 2 * maxMusicFileBytes / storeChunkBytes;

// The comment header that replaces each link's own: no vendor, no comments.
const unsigned char emptyCommentPacket[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};

uint32_t Little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum class Phase {
    firstLink,     // nothing kept yet: the first page must begin a Vorbis link
    headers,       // gathering a link's comment and set-up headers
    audio,         // keeping a link's audio pages
    betweenLinks,  // a link has ended: another may begin
    done,          // the outcome is known; the rest is ignored
};

// The link whose pages are being read.
struct LinkReading {
    uint32_t serial = 0;
    std::vector<unsigned char> identificationPage;
    int headerPackets = 0;   // header packets complete so far
    size_t packetBytes = 0;  // of the header packet in hand
    unsigned char packetStart[7] = {};
    std::vector<unsigned char> setup;
    int rate = 0;
    uint64_t lastGranule = 0;
    bool granuleSeen = false;
};

}  // namespace

struct MusicSource {
    // Read by the streams.
    std::atomic<size_t> storedBytes{0};
    std::atomic<int> arrival{static_cast<int>(MusicArrival::arriving)};
    std::unique_ptr<unsigned char[]> chunks[maxStoreChunks];

    // The writer's own.
    size_t written = 0;
    size_t received = 0;
    std::vector<unsigned char> pending;  // the start of a page still arriving
    Phase phase = Phase::firstLink;
    int linksDone = 0;
    double secondsDone = 0.0;
    LinkReading link;
};

namespace {

void Publish(MusicSource* source) { source->storedBytes.store(source->written, std::memory_order_release); }

void Conclude(MusicSource* source, MusicArrival outcome) {
    if (source->phase == Phase::done) return;
    source->phase = Phase::done;
    source->link = LinkReading{};
    std::vector<unsigned char>().swap(source->pending);
    Publish(source);
    source->arrival.store(static_cast<int>(outcome), std::memory_order_release);
}

// Where the pages stop (the input ends, or what follows is not a page that
// belongs): the outcome follows from how far the music had got.
void ConcludeAtEndOfPages(MusicSource* source, bool readFailed) {
    switch (source->phase) {
        case Phase::firstLink:
            Conclude(source, MusicArrival::bad);
            break;
        case Phase::headers:
            // A link that never got its headers is left out.
            Conclude(source, source->linksDone == 0 ? MusicArrival::bad
                             : readFailed           ? MusicArrival::cutShort
                                                    : MusicArrival::whole);
            break;
        case Phase::audio:
            Conclude(source, MusicArrival::cutShort);
            break;
        case Phase::betweenLinks:
            Conclude(source, readFailed ? MusicArrival::cutShort : MusicArrival::whole);
            break;
        case Phase::done:
            break;
    }
}

bool Store(MusicSource* source, const unsigned char* bytes, size_t count) {
    while (count > 0) {
        size_t chunk = source->written / storeChunkBytes, at = source->written % storeChunkBytes;
        if (chunk >= maxStoreChunks) return false;
        if (!source->chunks[chunk]) {
            source->chunks[chunk].reset(new (std::nothrow) unsigned char[storeChunkBytes]);
            if (!source->chunks[chunk]) return false;
        }
        size_t part = storeChunkBytes - at < count ? storeChunkBytes - at : count;
        std::memcpy(source->chunks[chunk].get() + at, bytes, part);
        source->written += part;
        bytes += part;
        count -= part;
    }
    return true;
}

// A Vorbis identification header alone on the first page of its stream.
bool ReadIdentification(const OggPage& page, LinkReading* link) {
    if ((page.flags & oggPageFirst) == 0 || (page.flags & (oggPageContinued | oggPageLast)) != 0)
        return false;
    if (page.segments != 1 || page.lacing[0] != identificationBytes) return false;
    const unsigned char* packet = page.body;
    if (packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    if (Little32(packet + 7) != 0) return false;  // Vorbis I
    int channels = packet[11];
    uint32_t rate = Little32(packet + 12);
    int shortBlock = packet[28] & 0x0f;
    int longBlock = packet[28] >> 4;
    if (channels < 1 || channels > maxMusicChannels) return false;
    if (rate < static_cast<uint32_t>(minMusicRate) || rate > static_cast<uint32_t>(maxMusicRate))
        return false;
    if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock) return false;
    if ((packet[29] & 1) == 0) return false;  // framing bit
    link->serial = page.serial;
    link->rate = static_cast<int>(rate);
    link->headerPackets = 1;
    return true;
}

void BeginLink(MusicSource* source, const OggPage& page, const unsigned char* raw) {
    LinkReading link;
    if (!ReadIdentification(page, &link)) {
        ConcludeAtEndOfPages(source, false);
        return;
    }
    link.identificationPage.assign(raw, raw + page.totalBytes);
    source->link = std::move(link);
    source->phase = Phase::headers;
}

void TakeAudioPage(MusicSource* source, const OggPage& page, const unsigned char* raw) {
    LinkReading& link = source->link;
    // A page of another stream inside this one: a multiplexed file, or two
    // files run together where the first was cut. Either way this link
    // stops here.
    if (page.serial != link.serial || (page.flags & oggPageFirst)) {
        ConcludeAtEndOfPages(source, false);
        return;
    }
    bool endsPacket = false;
    for (int i = 0; i < page.segments; ++i) endsPacket = endsPacket || page.lacing[i] < 255;
    if (page.granule != oggNoGranule) {
        if (page.granule > static_cast<uint64_t>(maxMusicSeconds * maxMusicRate) ||
            source->secondsDone + static_cast<double>(page.granule) / link.rate > maxMusicSeconds) {
            Conclude(source, MusicArrival::bad);
            return;
        }
        link.lastGranule = page.granule;
        link.granuleSeen = true;
    }
    // A page without segments carries nothing for the decoder.
    if (page.segments > 0 && !Store(source, raw, page.totalBytes)) {
        Conclude(source, MusicArrival::bad);
        return;
    }
    if (page.flags & oggPageLast) {
        // The last page states the length of the link, which bounds it.
        if ((endsPacket && page.granule == oggNoGranule) || !link.granuleSeen) {
            Conclude(source, MusicArrival::bad);
            return;
        }
        source->secondsDone += static_cast<double>(link.lastGranule) / link.rate;
        ++source->linksDone;
        source->link = LinkReading{};
        source->phase = Phase::betweenLinks;
    }
}

// The link's headers are all in: rewritten with an empty comment header,
// tried on a decoder, then kept. The rest of the page that ended the set-up
// header, if any, becomes an audio page of its own.
void FinishHeaders(MusicSource* source, const OggPage& page, int nextSegment, size_t nextBodyAt) {
    LinkReading& link = source->link;
    if (link.setup.size() < 7 || std::memcmp(link.setup.data(), "\x05vorbis", 7) != 0) {
        ConcludeAtEndOfPages(source, false);
        return;
    }
    std::vector<unsigned char> headers = link.identificationPage;
    const OggPacketBytes packets[] = {{emptyCommentPacket, sizeof emptyCommentPacket},
                                      {link.setup.data(), link.setup.size()}};
    AppendOggPackets(packets, 2, link.serial, 1, &headers);
    int used = 0;
    stb_vorbis* decoder = OpenMusicDecoder(headers.data(), headers.size(), &used);
    if (!decoder) {
        ConcludeAtEndOfPages(source, false);
        return;
    }
    stb_vorbis_close(decoder);
    if (!Store(source, headers.data(), headers.size())) {
        Conclude(source, MusicArrival::bad);
        return;
    }
    std::vector<unsigned char>().swap(link.setup);
    std::vector<unsigned char>().swap(link.identificationPage);
    source->phase = Phase::audio;
    if (nextSegment < page.segments) {
        std::vector<unsigned char> rest;
        AppendOggPage(page.flags & oggPageLast, page.granule, page.serial, page.sequence,
                      page.lacing + nextSegment, page.segments - nextSegment, page.body + nextBodyAt,
                      page.bodyBytes - nextBodyAt, &rest);
        OggPage restPage;
        ReadOggPage(rest.data(), rest.size(), &restPage);
        TakeAudioPage(source, restPage, rest.data());
    } else if (page.flags & oggPageLast) {
        ConcludeAtEndOfPages(source, false);  // a link with no audio at all
    }
}

// Gathers the comment header (only its size and its first bytes) and the
// set-up header from the pages after the identification page.
void TakeHeaderPage(MusicSource* source, const OggPage& page) {
    LinkReading& link = source->link;
    bool inPacket = link.packetBytes > 0;
    if (page.serial != link.serial || (page.flags & oggPageFirst) ||
        ((page.flags & oggPageContinued) != 0) != inPacket) {
        ConcludeAtEndOfPages(source, false);
        return;
    }
    size_t bodyAt = 0;
    for (int i = 0; i < page.segments; ++i) {
        size_t length = page.lacing[i];
        const unsigned char* bytes = page.body + bodyAt;
        bodyAt += length;
        size_t limit = link.headerPackets == 1 ? maxCommentPacketBytes : maxSetupPacketBytes;
        if (length > limit - link.packetBytes) {
            ConcludeAtEndOfPages(source, false);
            return;
        }
        for (size_t b = 0; b < length && link.packetBytes + b < sizeof link.packetStart; ++b)
            link.packetStart[link.packetBytes + b] = bytes[b];
        if (link.headerPackets == 2) link.setup.insert(link.setup.end(), bytes, bytes + length);
        link.packetBytes += length;
        if (length == 255) continue;
        // A packet ends here.
        bool isComment = link.headerPackets == 1;
        const char* kind = isComment ? "\x03vorbis" : "\x05vorbis";
        if (link.packetBytes < 7 || std::memcmp(link.packetStart, kind, 7) != 0) {
            ConcludeAtEndOfPages(source, false);
            return;
        }
        link.packetBytes = 0;
        if (++link.headerPackets == 3) {
            FinishHeaders(source, page, i + 1, bodyAt);
            return;
        }
    }
    if (page.flags & oggPageLast) ConcludeAtEndOfPages(source, false);
}

void TakePage(MusicSource* source, const OggPage& page, const unsigned char* raw) {
    switch (source->phase) {
        case Phase::firstLink:
        case Phase::betweenLinks:
            BeginLink(source, page, raw);
            break;
        case Phase::headers:
            TakeHeaderPage(source, page);
            break;
        case Phase::audio:
            TakeAudioPage(source, page, raw);
            break;
        case Phase::done:
            break;
    }
}

}  // namespace

std::shared_ptr<MusicSource> CreateMusicSource() {
    // Before any stream over any source can open a decoder, on any thread.
    static std::once_flag decodersPrepared;
    std::call_once(decodersPrepared, PrepareMusicDecoders);
    try {
        return std::make_shared<MusicSource>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool AppendMusicBytes(MusicSource* source, const unsigned char* bytes, size_t count) {
    if (!source || source->phase == Phase::done) return false;
    if (count > maxMusicFileBytes - source->received) {
        Conclude(source, MusicArrival::bad);
        return false;
    }
    source->received += count;
    try {
        while (count > 0 && source->phase != Phase::done) {
            OggPage page;
            if (source->pending.empty()) {
                OggPageRead read = ReadOggPage(bytes, count, &page);
                if (read == OggPageRead::page) {
                    TakePage(source, page, bytes);
                    bytes += page.totalBytes;
                    count -= page.totalBytes;
                } else if (read == OggPageRead::notAPage) {
                    ConcludeAtEndOfPages(source, false);
                } else {
                    source->pending.assign(bytes, bytes + count);
                    count = 0;
                }
                continue;
            }
            // Completes the page that began in an earlier piece, a step at a time:
            // its header, its segment table, its body.
            std::vector<unsigned char>& pending = source->pending;
            size_t wanted = OggPageBytesWanted(pending.data(), pending.size());
            size_t take = wanted - pending.size() < count ? wanted - pending.size() : count;
            pending.insert(pending.end(), bytes, bytes + take);
            bytes += take;
            count -= take;
            OggPageRead read = ReadOggPage(pending.data(), pending.size(), &page);
            if (read == OggPageRead::page) {
                TakePage(source, page, pending.data());
                pending.clear();
            } else if (read == OggPageRead::notAPage) {
                ConcludeAtEndOfPages(source, false);
            }
        }
    } catch (const std::bad_alloc&) {
        Conclude(source, MusicArrival::bad);
    }
    Publish(source);
    return source->phase != Phase::done || MusicSourceArrival(*source) != MusicArrival::bad;
}

void FinishMusicBytes(MusicSource* source, MusicInputEnd end) {
    if (!source) return;
    ConcludeAtEndOfPages(source, end == MusicInputEnd::readFailed);
}

void TrimMusicSource(MusicSource* source) {
    if (!source || source->phase != Phase::done || source->written == 0) return;
    size_t last = (source->written - 1) / storeChunkBytes;
    size_t used = source->written - last * storeChunkBytes;
    if (used == storeChunkBytes) return;
    std::unique_ptr<unsigned char[]> trimmed(new (std::nothrow) unsigned char[used]);
    if (!trimmed) return;  // kept as it is
    std::memcpy(trimmed.get(), source->chunks[last].get(), used);
    source->chunks[last] = std::move(trimmed);
}

MusicArrival MusicSourceArrival(const MusicSource& source) {
    return static_cast<MusicArrival>(source.arrival.load(std::memory_order_acquire));
}

size_t MusicSourceStoredBytes(const MusicSource& source) {
    return source.storedBytes.load(std::memory_order_acquire);
}

void CopyStoredMusic(const MusicSource& source, size_t offset, size_t count, unsigned char* out) {
    while (count > 0) {
        size_t chunk = offset / storeChunkBytes, at = offset % storeChunkBytes;
        size_t part = storeChunkBytes - at < count ? storeChunkBytes - at : count;
        std::memcpy(out, source.chunks[chunk].get() + at, part);
        out += part;
        offset += part;
        count -= part;
    }
}

stb_vorbis* OpenMusicDecoder(const unsigned char* headers, size_t size, int* used) {
    int error = 0;
    *used = 0;
    BeginMusicDecoderOpening();
    stb_vorbis* decoder = stb_vorbis_open_pushdata(headers, static_cast<int>(size), used, &error, nullptr);
    EndMusicDecoderOpening(decoder != nullptr);
    return decoder;
}
