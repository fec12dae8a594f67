// Ogg pages as the music reads and rewrites them: a page's header checked
// (capture pattern, version, sizes, checksum) before anything trusts it, and
// new pages written with their checksums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t oggPageHeaderBytes = 27;
// 255 segments of 255 bytes each behind the header and its segment table.
constexpr size_t maxOggPageBytes = oggPageHeaderBytes + 255 + 255 * 255;
// The granule position of a page on which no packet ends.
constexpr uint64_t oggNoGranule = ~uint64_t{0};

enum OggPageFlag : unsigned {
    oggPageContinued = 1,  // begins with the rest of the previous page's last packet
    oggPageFirst = 2,      // the first page of a logical stream
    oggPageLast = 4,       // the last page of a logical stream
};

struct OggPage {
    unsigned flags;
    uint64_t granule;
    uint32_t serial;
    uint32_t sequence;
    int segments;
    const unsigned char* lacing;  // segments lengths, each 0..255; one below 255 ends a packet
    const unsigned char* body;
    size_t bodyBytes;
    size_t totalBytes;  // header, segment table and body
};

enum class OggPageRead { page, needMore, notAPage };

// The page at the start of data. needMore when data holds only the start of
// something that may still become a page; notAPage when it cannot be one
// (wrong capture pattern or version, or a checksum that does not match).
OggPageRead ReadOggPage(const unsigned char* data, size_t size, OggPage* page);

// How many bytes the page that begins data needs in all, as far as the
// bytes at hand tell: the header, then the segment table, then the whole
// page. Never more than maxOggPageBytes.
size_t OggPageBytesWanted(const unsigned char* data, size_t size);

// Appends a page holding the given segments to out, with its checksum.
void AppendOggPage(unsigned flags, uint64_t granule, uint32_t serial, uint32_t sequence,
                   const unsigned char* lacing, int segments, const unsigned char* body, size_t bodyBytes,
                   std::vector<unsigned char>* out);

// Appends whole packets laid out in as many pages as they need (each page's
// granule 0 where a packet ends on it, none elsewhere). Returns the sequence
// number after the last page written.
struct OggPacketBytes {
    const unsigned char* data;
    size_t size;
};
uint32_t AppendOggPackets(const OggPacketBytes* packets, int packetCount, uint32_t serial, uint32_t sequence,
                          std::vector<unsigned char>* out);
