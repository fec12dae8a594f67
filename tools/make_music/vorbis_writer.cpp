// Ogg Vorbis encoding through libvorbisenc: headers first, then the audio in
// blocks, each finished Ogg page written out as soon as the stream makes one.
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace {

// Turns float samples into an Ogg Vorbis file in one pass and reports the outcome as a single
// bool. The left/right entry point forwards to the channel-array one, which sets up the encoder,
// writes the headers, then alternates between feeding samples and draining finished packets into
// pages. Pages reach the file through one helper that fails on a short write; a failure stops the
// feeding, while the closing steps still run.
bool WritePage(std::FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
               static_cast<size_t>(page.body_len);
}

// Runs the analysis on everything handed in so far and writes the pages that
// are complete; at the end of the stream this drains the encoder.
bool DrainEncoder(std::FILE* file, vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream) {
    // Once false it stays false, yet the loops go on: WritePage stands before the &&, so later
    // pages are still attempted.
    bool ok = true;
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        // With no packet passed here, the encoded data stays in the block and goes through the
        // bitrate manager, which hands it back as packets below.
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(dsp, &packet) == 1) {
            ogg_stream_packetin(stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(stream, &page) != 0) ok = WritePage(file, page) && ok;
        }
    }
    return ok;
}

}  // namespace

bool WriteOggVorbis(const char* path, const float* left, const float* right, size_t frames,
                    const VorbisWriteSettings& settings) {
    // With right null the count is 1, so the second entry is not read.
    const float* channels[] = {left, right};
    return WriteOggVorbisChannels(path, channels, right ? 2 : 1, frames, settings);
}

bool WriteOggVorbisChannels(const char* path, const float* const* channels, int channelCount, size_t frames,
                            const VorbisWriteSettings& settings) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (channelCount < 1 ||
        vorbis_encode_init_vbr(&info, channelCount, settings.rate, settings.quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    // Opened only after the encoder has accepted the settings, so refused settings leave an
    // existing file untouched.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        vorbis_info_clear(&info);
        return false;
    }

    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (settings.title) vorbis_comment_add_tag(&comment, "TITLE", settings.title);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, settings.serialNumber);

    ogg_packet identification, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    bool ok = true;
    ogg_page page;
    // The audio must start on a fresh page after the three headers.
    while (ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file, page) && ok;

    // 10000 frames go in as 4096, 4096 and 1808.
    constexpr size_t framesPerBlock = 4096;
    for (size_t start = 0; start < frames && ok; start += framesPerBlock) {
        size_t count = frames - start < framesPerBlock ? frames - start : framesPerBlock;
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (int c = 0; c < channelCount; ++c) {
            for (size_t i = 0; i < count; ++i) buffer[c][i] = channels[c][start + i];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        ok = DrainEncoder(file, &dsp, &block, &stream) && ok;
    }
    // A count of zero marks the end of the stream, letting the encoder release its last samples.
    // It is needed even when frames is 0 and the loop never ran.
    vorbis_analysis_wrote(&dsp, 0);
    ok = DrainEncoder(file, &dsp, &block, &stream) && ok;
    while (ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file, page) && ok;

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing flushes buffered bytes, so a full disk may show up only here.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
