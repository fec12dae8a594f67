/* The Ogg Vorbis decoder of the sound layer: Debian's single-file stb_vorbis
 * (libstb-dev), with the fixes of cmake/stb_vorbis_fixed.cmake (music with
 * more than two channels), compiled here as part of our own code so that
 * every build (Linux, MinGW-w64, the instrumented fuzzing build) decodes with
 * the same source. Only its push mode is used: the sound layer checks each
 * Ogg page before it keeps it (music_source.cpp) and hands the decoder the
 * kept pages a few at a time.
 *
 * The decoder sizes its set-up memory from numbers in the file's headers
 * (comment lengths, codebook sizes) without checking them against the data,
 * and forgets some of it when a header turns out bad. Found by fuzzing: a
 * comment length of 4 GB is allocated as asked; a 4 KB file with a codebook
 * of 16 million entries takes 200 MB and most of a minute to open; a bad
 * sparse codebook leaks its lengths. So every allocation of one opening is
 * recorded here: an opening may allocate at most openingBudget bytes in all
 * (a request beyond that fails, which the decoder reports as a file it
 * cannot open), and what a failed opening still holds is freed. Real Vorbis
 * files need about 200 KB (measured from 8 to 96 kHz, lowest to highest
 * quality). The comment header is the exception: the decoder crashes when
 * memory for comments is refused, so the sound layer never shows it the
 * file's own: each link's comment header is replaced by an empty one
 * (music_source.cpp). */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#if defined(_MSC_VER) || defined(__MINGW32__)
#include <malloc.h>
#endif

#include "platform/shared/music_decoder_memory.h"

static const size_t openingBudget = 4u * 1024u * 1024u;

/* Each block starts with its size and, while an opening records it, its
 * place in that opening's list; the header fills whole alignment units. */
typedef struct BlockLinks {
    size_t size;
    int recorded;
    union BlockHeader* previous;
    union BlockHeader* next;
} BlockLinks;

typedef union BlockHeader {
    BlockLinks links;
    max_align_t alignment;
} BlockHeader;

/* The opening in progress on this thread, if any: its blocks, newest first.
 * Decoders are opened on one thread and may be closed on another (the
 * audio thread), which never records. */
static _Thread_local int recording;
static _Thread_local BlockHeader* recordedBlocks;
static _Thread_local size_t recordedBytes;

static void Unrecord(BlockHeader* block) {
    if (block->links.previous)
        block->links.previous->links.next = block->links.next;
    else
        recordedBlocks = block->links.next;
    if (block->links.next) block->links.next->links.previous = block->links.previous;
    block->links.recorded = 0;
}

static void* BudgetedAlloc(size_t size) {
    if (size == 0) return NULL;
    if (recording) {
        if (size > openingBudget - recordedBytes) return NULL;
        recordedBytes += size;
    }
    BlockHeader* block = (BlockHeader*)malloc(sizeof(BlockHeader) + size);
    if (!block) return NULL;
    block->links.size = size;
    block->links.recorded = recording;
    block->links.previous = NULL;
    block->links.next = NULL;
    if (recording) {
        block->links.next = recordedBlocks;
        if (recordedBlocks) recordedBlocks->links.previous = block;
        recordedBlocks = block;
    }
    return block + 1;
}

static void BudgetedFree(void* memory) {
    if (!memory) return;
    BlockHeader* block = (BlockHeader*)memory - 1;
    if (block->links.recorded) Unrecord(block);
    free(block);
}

void BeginMusicDecoderOpening(void) {
    recording = 1;
    recordedBlocks = NULL;
    recordedBytes = 0;
}

void EndMusicDecoderOpening(int succeeded) {
    recording = 0;
    while (recordedBlocks) {
        BlockHeader* block = recordedBlocks;
        Unrecord(block);
        if (!succeeded) BudgetedFree(block + 1);
    }
}

#define malloc(size) BudgetedAlloc(size)
#define free(memory) BudgetedFree(memory)

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PULLDATA_API
#include "stb_vorbis.h"

void PrepareMusicDecoders(void) { crc32_init(); }
