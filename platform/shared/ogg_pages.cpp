// Reading and writing Ogg pages (the container of Vorbis music): headers,
// segment tables, and the page checksum, CRC-32 with polynomial 0x04c11db7,
// unreflected, starting from 0, taken over the page with its checksum field
// zeroed.
#include "platform/shared/ogg_pages.h"

#include <cstring>

namespace {

constexpr size_t checksumAt = 22;
constexpr size_t segmentCountAt = 26;

// The checksum reads a page eight bytes at a time ("slicing by eight"):
// entries[k][b] is the remainder of byte b followed by k zero bytes, so eight
// lookups stand for eight steps of the bytewise loop. Every page of the music
// is checked once as the file is opened, and the bytewise loop took a few
// milliseconds over a whole file at start-up.
constexpr int checksumSlices = 8;

struct ChecksumTable {
    uint32_t entries[checksumSlices][256];
    ChecksumTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = value & 0x80000000u ? value << 1 ^ 0x04c11db7u : value << 1;
            entries[0][i] = value;
        }
        for (int k = 1; k < checksumSlices; ++k) {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t previous = entries[k - 1][i];
                entries[k][i] = previous << 8 ^ entries[0][previous >> 24];
            }
        }
    }
};

uint32_t Big32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

uint32_t AddToChecksum(const ChecksumTable& table, uint32_t crc, const unsigned char* bytes, size_t size) {
    const auto& t = table.entries;
    for (; size >= checksumSlices; bytes += checksumSlices, size -= checksumSlices) {
        uint32_t high = crc ^ Big32(bytes), low = Big32(bytes + 4);
        crc = t[7][high >> 24] ^ t[6][high >> 16 & 0xff] ^ t[5][high >> 8 & 0xff] ^ t[4][high & 0xff] ^
              t[3][low >> 24] ^ t[2][low >> 16 & 0xff] ^ t[1][low >> 8 & 0xff] ^ t[0][low & 0xff];
    }
    for (; size > 0; ++bytes, --size) crc = crc << 8 ^ t[0][(crc >> 24 ^ *bytes) & 0xff];
    return crc;
}

// The page's checksum with its own checksum field taken as zero.
uint32_t PageChecksum(const unsigned char* page, size_t size) {
    static const ChecksumTable table;
    static const unsigned char zeroField[4] = {};
    if (size <= checksumAt) return AddToChecksum(table, 0, page, size);
    uint32_t crc = AddToChecksum(table, 0, page, checksumAt);
    size_t fieldEnd = checksumAt + sizeof zeroField;
    crc = AddToChecksum(table, crc, zeroField, (size < fieldEnd ? size : fieldEnd) - checksumAt);
    return size <= fieldEnd ? crc : AddToChecksum(table, crc, page + fieldEnd, size - fieldEnd);
}

uint32_t Little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLittle(uint64_t value, int bytes, unsigned char* p) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

size_t OggPageBytesWanted(const unsigned char* data, size_t size) {
    if (size < oggPageHeaderBytes) return oggPageHeaderBytes;
    size_t segments = data[segmentCountAt];
    size_t tableEnd = oggPageHeaderBytes + segments;
    if (size < tableEnd) return tableEnd;
    size_t total = tableEnd;
    for (size_t i = 0; i < segments; ++i) total += data[oggPageHeaderBytes + i];
    return total;
}

OggPageRead ReadOggPage(const unsigned char* data, size_t size, OggPage* page) {
    static const unsigned char capture[5] = {'O', 'g', 'g', 'S', 0};
    // As much of the capture pattern and version as has come must match.
    if (std::memcmp(data, capture, size < 5 ? size : 5) != 0) return OggPageRead::notAPage;
    size_t wanted = OggPageBytesWanted(data, size);
    if (size < wanted) return OggPageRead::needMore;
    if (PageChecksum(data, wanted) != Little32(data + checksumAt)) return OggPageRead::notAPage;
    page->flags = data[5];
    page->granule = static_cast<uint64_t>(Little32(data + 6)) | static_cast<uint64_t>(Little32(data + 10))
                                                                    << 32;
    page->serial = Little32(data + 14);
    page->sequence = Little32(data + 18);
    page->segments = data[segmentCountAt];
    page->lacing = data + oggPageHeaderBytes;
    page->body = page->lacing + page->segments;
    page->totalBytes = wanted;
    page->bodyBytes = wanted - oggPageHeaderBytes - static_cast<size_t>(page->segments);
    return OggPageRead::page;
}

void AppendOggPage(unsigned flags, uint64_t granule, uint32_t serial, uint32_t sequence,
                   const unsigned char* lacing, int segments, const unsigned char* body, size_t bodyBytes,
                   std::vector<unsigned char>* out) {
    size_t start = out->size();
    out->resize(start + oggPageHeaderBytes);
    unsigned char* header = out->data() + start;
    std::memcpy(header, "OggS", 5);
    header[5] = static_cast<unsigned char>(flags);
    PutLittle(granule, 8, header + 6);
    PutLittle(serial, 4, header + 14);
    PutLittle(sequence, 4, header + 18);
    header[segmentCountAt] = static_cast<unsigned char>(segments);
    out->insert(out->end(), lacing, lacing + segments);
    out->insert(out->end(), body, body + bodyBytes);
    PutLittle(PageChecksum(out->data() + start, out->size() - start), 4, out->data() + start + checksumAt);
}

uint32_t AppendOggPackets(const OggPacketBytes* packets, int packetCount, uint32_t serial, uint32_t sequence,
                          std::vector<unsigned char>* out) {
    // The whole run of segments: each packet as 255-byte segments and one
    // shorter (perhaps empty) segment that ends it.
    std::vector<unsigned char> lacing;
    std::vector<unsigned char> body;
    std::vector<bool> endsPacket;
    for (int p = 0; p < packetCount; ++p) {
        size_t left = packets[p].size;
        for (;;) {
            unsigned char length = left >= 255 ? 255 : static_cast<unsigned char>(left);
            lacing.push_back(length);
            endsPacket.push_back(length < 255);
            left -= length;
            if (length < 255) break;
        }
        body.insert(body.end(), packets[p].data, packets[p].data + packets[p].size);
    }
    size_t segment = 0, bodyAt = 0;
    bool continued = false;
    while (segment < lacing.size()) {
        size_t count = lacing.size() - segment < 255 ? lacing.size() - segment : 255;
        size_t bytes = 0;
        bool anyEnds = false;
        for (size_t i = segment; i < segment + count; ++i)
            bytes += lacing[i], anyEnds = anyEnds || endsPacket[i];
        AppendOggPage(continued ? unsigned{oggPageContinued} : 0u, anyEnds ? 0 : oggNoGranule, serial,
                      sequence++, lacing.data() + segment, static_cast<int>(count), body.data() + bodyAt,
                      bytes, out);
        continued = !endsPacket[segment + count - 1];
        segment += count;
        bodyAt += bytes;
    }
    return sequence;
}
