/* The memory of the Vorbis decoder (stb_vorbis_build.c): a record of what
 * one opening allocates, so that it stays within a budget and an opening
 * that fails can give back what the decoder forgot to free. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Between these two calls, on the calling thread, every block the decoder
 * allocates is recorded. With succeeded 0, the recorded blocks that are
 * still held are freed; otherwise they now belong to the opened decoder. */
void BeginMusicDecoderOpening(void);
void EndMusicDecoderOpening(int succeeded);

/* Makes the decoder's shared tables; called once, before the first decoder
 * opens on any thread. */
void PrepareMusicDecoders(void);

#ifdef __cplusplus
}
#endif
