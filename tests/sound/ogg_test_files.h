// Ogg files for the sound tests: reading and writing bytes, the sweep that
// most tests play, a reference decode by libvorbisfile, and an edited last
// page.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vorbis_writer.h"

inline std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A rising sweep on the left and a falling one on the right at 44.1 kHz, so
// that no stretch of it repeats and a swapped or shifted channel shows; 0.3 s
// unless seconds says otherwise. settings give the tags and the stream's
// serial number.
inline bool WriteToneFixture(const std::string& path, VorbisWriteSettings settings = {},
                             double seconds = 0.3) {
    const int mixRate = 44100;
    const size_t frames = static_cast<size_t>(mixRate * seconds);
    std::vector<float> left(frames), right(frames);
    double phaseLeft = 0.0, phaseRight = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / frames;
        phaseLeft += 2.0 * M_PI * (300.0 + 900.0 * t) / mixRate;
        phaseRight += 2.0 * M_PI * (1500.0 - 1000.0 * t) / mixRate;
        left[i] = static_cast<float>(0.5 * std::sin(phaseLeft));
        right[i] = static_cast<float>(0.3 * std::sin(phaseRight));
    }
    settings.rate = mixRate;
    return WriteOggVorbis(path.c_str(), left.data(), right.data(), frames, settings);
}

inline std::vector<int16_t> DecodeOgg(const std::string& path) {
    std::vector<int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return samples;
    char buffer[8192];
    int section = 0;
    for (;;) {
        long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const int16_t* words = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), words, words + got / 2);
    }
    ov_clear(&file);
    return samples;
}

// The checksum of an Ogg page: CRC-32 with polynomial 0x04c11db7, no
// reflection, starting from 0.
inline uint32_t OggChecksum(const char* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The file with its last page claiming that the music ends at frame
// granule, with a valid checksum, so only the stated length is wrong.
inline std::vector<char> WithLastGranule(std::vector<char> ogg, uint64_t granule) {
    size_t page = ogg.size() - 4;
    while (page > 0 && std::memcmp(ogg.data() + page, "OggS", 4) != 0) --page;
    for (int i = 0; i < 8; ++i) ogg[page + 6 + i] = static_cast<char>(granule >> (8 * i));
    std::memset(ogg.data() + page + 22, 0, 4);
    uint32_t crc = OggChecksum(ogg.data() + page, ogg.size() - page);
    for (int i = 0; i < 4; ++i) ogg[page + 22 + i] = static_cast<char>(crc >> (8 * i));
    return ogg;
}

// The file with its comment header replaced by one holding a single tag of
// tagBytes bytes ("METADATA_BLOCK_PICTURE=" and then letters), as music tools
// write embedded cover art: the comment and set-up headers laid out again in
// pages of at most 255 segments, each with its checksum; the audio pages
// follow unchanged. libvorbis would take minutes to write so large a tag.
inline std::vector<char> WithBigTag(const std::vector<char>& ogg, size_t tagBytes) {
    auto pageSize = [&ogg](size_t at) {
        size_t segments = static_cast<unsigned char>(ogg[at + 26]), size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(ogg[at + 27 + i]);
        return size;
    };
    // The comment and set-up packets, from the pages after the first.
    std::vector<std::string> packets(1);
    size_t at = pageSize(0);
    while (packets.size() < 3) {
        size_t segments = static_cast<unsigned char>(ogg[at + 26]), body = at + 27 + segments;
        for (size_t i = 0; i < segments && packets.size() < 3; ++i) {
            size_t length = static_cast<unsigned char>(ogg[at + 27 + i]);
            packets.back().append(ogg.data() + body, length);
            body += length;
            if (length < 255) packets.emplace_back();
        }
        at += pageSize(at);
    }
    auto little = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    std::string tag = "METADATA_BLOCK_PICTURE=";
    tag.resize(tagBytes, 'Q');
    std::string comment =
        std::string("\x03vorbis", 7) + little(0) + little(1) + little(tagBytes) + tag + '\x01';
    std::string body = comment + packets[1];
    std::vector<unsigned char> lacing;
    for (const std::string* packet : {&comment, &packets[1]}) {
        size_t left = packet->size();
        for (; left >= 255; left -= 255) lacing.push_back(255);
        lacing.push_back(static_cast<unsigned char>(left));
    }
    std::vector<char> out(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(pageSize(0)));
    size_t bodyAt = 0;
    uint32_t sequence = 1;
    for (size_t first = 0; first < lacing.size(); first += 255, ++sequence) {
        size_t count = std::min<size_t>(255, lacing.size() - first), bytes = 0;
        bool ends = false;
        for (size_t i = first; i < first + count; ++i) bytes += lacing[i], ends = ends || lacing[i] < 255;
        size_t page = out.size();
        out.insert(out.end(),
                   {'O', 'g', 'g', 'S', 0, static_cast<char>(first > 0 && lacing[first - 1] == 255)});
        uint64_t granule = ends ? 0 : ~uint64_t{0};
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(granule >> (8 * i)));
        std::string serialAndSequence = std::string(ogg.data() + 14, 4) + little(sequence) + little(0);
        out.insert(out.end(), serialAndSequence.begin(), serialAndSequence.end());
        out.push_back(static_cast<char>(count));
        out.insert(out.end(), lacing.begin() + static_cast<std::ptrdiff_t>(first),
                   lacing.begin() + static_cast<std::ptrdiff_t>(first + count));
        out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(bodyAt),
                   body.begin() + static_cast<std::ptrdiff_t>(bodyAt + bytes));
        bodyAt += bytes;
        uint32_t crc = OggChecksum(out.data() + page, out.size() - page);
        for (int i = 0; i < 4; ++i) out[page + 22 + i] = static_cast<char>(crc >> (8 * i));
    }
    out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(at), ogg.end());
    return out;
}
