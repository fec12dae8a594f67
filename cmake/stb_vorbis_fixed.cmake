# The Ogg Vorbis decoder as the sound layer compiles it: Debian's stb_vorbis
# (libstb-dev) with three fixes to its residue decoding and one to its set-up,
# written into the build folder. UseFixedStbVorbis() finds it and points
# STB_VORBIS_INCLUDE_DIR at the fixed copy.
#
# 1. A type-2 residue interleaves all the channels of its submap, so its
#    vector is n times the channel count long; stb_vorbis takes it as n * 2
#    whatever the count and stops decoding early. Stereo files are right by
#    chance; libvorbis's 5.1 files (coupled, type 2 over five channels) decode
#    to loud noise.
# 2. The classifications of a type-2 residue are kept for one channel only,
#    yet room was taken on the stack for every channel; with fix 1 a hostile
#    8-channel file could take 2 MB of a thread's stack for it (the audio
#    thread's, 1 MB on Windows). One channel's room is what it uses.
# 3. A vector that would run past the end of the channels is cut short to
#    what is left, but "what is left" added the place within the interleaved
#    frame instead of subtracting it, so the cut vector could still write up
#    to a frame past the channels' ends. With fix 1 a file with more than two
#    channels reaches that end.
# 4. Every opening rewrote the page checksum table, which decoders on other
#    threads read at the same time (the sound layer opens one link's decoder
#    on the audio thread while the program's thread checks the next link's
#    headers). The table is made once instead, before any decoder opens
#    (PrepareMusicDecoders, stb_vorbis_build.c).
function(UseFixedStbVorbis)
  # Debian's header, also from the cross and the browser builds, whose
  # toolchains look in their own system roots first.
  find_path(STB_VORBIS_INCLUDE_DIR stb_vorbis.h PATHS /usr/include PATH_SUFFIXES stb
    REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(source ${STB_VORBIS_INCLUDE_DIR}/stb_vorbis.h)
  set(folder ${CMAKE_BINARY_DIR}/stb_vorbis_fixed)
  file(READ ${source} text)
  set(fixes
    "unsigned int actual_size = rtype == 2 ? n*2 : n\;"
    "unsigned int actual_size = rtype == 2 ? n*ch : n\;"
    "temp_block_array(f,f->channels, part_read"
    "temp_block_array(f,(rtype == 2 ? 1 : f->channels), part_read"
    "effective = len*ch - (p_inter*ch - c_inter)\;"
    "effective = len*ch - (p_inter*ch + c_inter)\;"
    "   crc32_init()\; // always init it, to avoid multithread race conditions"
    "   // the checksum table is made once, by PrepareMusicDecoders")
  list(LENGTH fixes count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET fixes ${i} before)
    list(GET fixes ${j} after)
    string(FIND "${text}" "${before}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${source} is not the stb_vorbis these fixes are for: no \"${before}\"")
    endif()
    string(REPLACE "${before}" "${after}" text "${text}")
  endforeach()
  # Written only when it changes, so that a new configure rebuilds nothing.
  set(existing "")
  if(EXISTS ${folder}/stb_vorbis.h)
    file(READ ${folder}/stb_vorbis.h existing)
  endif()
  if(NOT existing STREQUAL text)
    file(WRITE ${folder}/stb_vorbis.h "${text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(STB_VORBIS_INCLUDE_DIR ${folder} PARENT_SCOPE)
endfunction()
