/* The Ogg Vorbis decoder of the sound layer: Debian's single-file stb_vorbis
 * (libstb-dev), compiled here as part of our own code so that every build
 * (Linux, MinGW-w64, the instrumented fuzzing build) decodes with the same
 * source. Only in-memory decoding is used: files are read and checked by the
 * sound layer before the decoder sees them. */
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include "stb_vorbis.h"
