/* The Ogg Vorbis decoder (Debian's libstb-dev), compiled into the Windows
   program for the interim sound layer. Reads from memory only. */
#define STB_VORBIS_NO_STDIO 1
#include <stb_vorbis.h>
