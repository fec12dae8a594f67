# Every source file of the programs, named one by one, by layer and by
# platform folder. Each list is declared once, with SourceList, which makes
# its paths absolute. cmake/programs.cmake builds the programs from these
# lists: the program above the seam (programSources) over one backend. No
# build file globs a source folder.

# SourceList(<name> <files>...): the list <name> of the files, named from the
# repository's root.
function(SourceList name)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set(${name} ${files} PARENT_SCOPE)
endfunction()

# Above the seam, lowest layer first; a layer includes only the ones before
# it (tests/layering/check_layers.cmake checks it).
SourceList(coreSources
  core/program_state.cpp
  core/stage_log.cpp)
SourceList(assetsSources
  assets/music.cpp
  assets/picture_texture.cpp)
SourceList(sceneSources
  scene/frame.cpp
  scene/render_state.cpp
  scene/scene_window.cpp
  scene/snowfall.cpp
  scene/startup.cpp
  scene/verse.cpp
  scene/verse_text.cpp
  scene/window_proc.cpp
  scene/year_mesh_tables.cpp
  scene/year_model.cpp)
SourceList(appSources
  app/program.cpp)
# main(), for the backends whose system enters there.
SourceList(entrySources
  app/main.cpp)
# The options main() answers before anything opens (--help, --version).
SourceList(commandLineSources
  app/command_line.cpp)

# Platform services every backend links: the program's file names in the
# platform's form, mixing and streaming the music (with its Vorbis decoder),
# the kept decoded pictures and their orientation tag, glyph solids from
# resolved shapes, the baked solids file and the recording of glyph lists.
# Portable C and C++ (and GL 1.1) only.
SourceList(platformSharedSources
  platform/shared/baked_glyphs.cpp
  platform/shared/data_files.cpp
  platform/shared/glyph_lists.cpp
  platform/shared/glyph_solid.cpp
  platform/shared/jpeg_orientation.cpp
  platform/shared/music_source.cpp
  platform/shared/music_stream.cpp
  platform/shared/ogg_pages.cpp
  platform/shared/picture_cache.cpp
  platform/shared/picture_limits.cpp
  platform/shared/sound_mixer.cpp
  platform/shared/stb_vorbis_build.c)
# Plain pixel bitmaps that pictures are decoded into, for the backends whose
# bitmaps are not the system's own (all but Windows).
SourceList(platformBitmapSources
  platform/shared/picture_bitmap.cpp)
# Linux services: FreeType and Clipper glyphs, libjpeg-turbo pictures, POSIX
# files, the start-up worker that prepares glyphs and pictures.
SourceList(platformLinuxSources
  platform/linux/apart_contours.cpp
  platform/linux/glyph_geometry.cpp
  platform/linux/glyph_outlines.cpp
  platform/linux/picture_jpeg.cpp
  platform/linux/posix_files.cpp
  platform/linux/startup_work.cpp)
# SDL's audio device, which the headless backend plays through too.
SourceList(platformSdlSoundSources
  platform/sdl/sound_device_sdl.cpp)

# The backends, one folder each.
SourceList(platformSdlSources
  platform/sdl/box_process.cpp
  platform/sdl/gl_window.cpp
  platform/sdl/platform_sdl.cpp
  platform/sdl/prepared_context.cpp
  platform/sdl/sdl_events.cpp
  platform/sdl/stop_signals.cpp
  platform/sdl/window_icon.cpp
  platform/sdl/x_error_trap.cpp)
SourceList(platformHeadlessSources
  platform/headless/platform_headless.cpp)
SourceList(platformWin32Sources
  platform/win32/platform_win32.cpp
  platform/win32/sound_device_win32.cpp
  platform/win32/win32_files.cpp)
# The browser backend (Emscripten): the page's canvas, input, in-page
# notices, time, fetched files, browser-decoded pictures and Web Audio; the
# verse's outline glyphs from the solids baked for it (glyph_lists_web.cpp).
SourceList(platformWebSources
  platform/web/glyph_lists_web.cpp
  platform/web/platform_web.cpp
  platform/web/sound_device_web.cpp
  platform/web/web_files.cpp
  platform/web/web_key_codes.cpp
  platform/web/web_notices.cpp
  platform/web/web_picture_pixels.cpp
  platform/web/web_pictures.cpp
  platform/web/web_process.cpp)
# Our OpenGL 1.1 and GLU over WebGL 1, which the browser backend renders with.
SourceList(platformWebGlSources
  platform/web/gl11/gl11_batch.cpp
  platform/web/gl11/gl11_context.cpp
  platform/web/gl11/gl11_draw.cpp
  platform/web/gl11/gl11_lighting.cpp
  platform/web/gl11/gl11_lists.cpp
  platform/web/gl11/gl11_matrix.cpp
  platform/web/gl11/gl11_shaders.cpp
  platform/web/gl11/gl11_textures.cpp
  platform/web/gl11/gl11_vertices.cpp
  platform/web/gl11/glu_image_scale.cpp
  platform/web/gl11/glu_matrix.cpp
  platform/web/gl11/glu_mipmaps.cpp)
# main() of the page: the program, then the end card.
SourceList(webEntrySources
  platform/web/web_main.cpp)
# WinMain, the Windows program's entry.
SourceList(win32EntrySources
  platform/win32/win_main.cpp)

# Everything above the seam, the same in every program.
set(programSources ${coreSources} ${assetsSources} ${sceneSources} ${appSources})

# The services the two Linux backends build on: one library, platform_common.
set(linuxServiceSources ${platformSharedSources} ${platformBitmapSources} ${platformLinuxSources} ${platformSdlSoundSources})
