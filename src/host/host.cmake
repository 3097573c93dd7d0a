# The host layer, a library a concern, each with what it needs. Plain C++ ones first: the page
# for web browsers is built from these too.

# Text for people: code page 437 to Unicode, bad input quoted in messages, the text a screen
# shows (to copy) and what it says (for a screen reader).
add_library(tupix_text STATIC src/host/text/cp437.cpp src/host/text/escaped.cpp
                              src/host/text/shown_text.cpp src/host/text/spoken_screen.cpp)
target_link_libraries(tupix_text PUBLIC tupix_machine)

# Keys: key-list tokens, a key list on a clock, host key presses to PC keystrokes.
add_library(tupix_keys STATIC src/host/keys/key_names.cpp src/host/keys/key_script.cpp
                              src/host/keys/key_translator.cpp)
target_link_libraries(tupix_keys PUBLIC tupix_text)

# Sound and the real clock: the synthesiser, a live output's samples behind the clock.
add_library(tupix_sound STATIC src/host/sound/audio_feed.cpp src/host/sound/key_beep.cpp
                               src/host/sound/live_sound.cpp src/host/sound/real_clock.cpp
                               src/host/sound/sound_stream.cpp src/host/sound/synth.cpp)
target_link_libraries(tupix_sound PUBLIC tupix_machine)

# The screen of a live host: when a frame is shown, and how it is scaled.
add_library(tupix_screen STATIC src/host/screen/frame_scaler.cpp src/host/screen/overlay.cpp
                               src/host/screen/screen_pacer.cpp)
target_link_libraries(tupix_screen PUBLIC tupix_machine tupix_text)

# What the window and the page share: the waits on the real clock, the frames, typed keys and the
# host's own keys; each host's platform behind LivePlatform.
add_library(tupix_live STATIC src/host/live/live_core.cpp)
target_link_libraries(tupix_live PUBLIC tupix_keys tupix_screen tupix_sound)

# The courseware folder: the files it holds, each checked as the program reads it, and the
# sentence that names the file a run ended on.
add_library(tupix_courseware STATIC src/host/courseware/courseware_files.cpp
                                    src/host/courseware/end_advice.cpp
                                    src/host/courseware/file_check.cpp)
target_link_libraries(tupix_courseware PUBLIC tupix_flow)

# The files of a DOS session's private drive, which the page's emulator gets too: the batch
# that runs a module and the guard that catches its start of TUPIX.EXE.
add_library(tupix_dos_files STATIC src/host/modules/dosbox/guard_program.cpp
                                   src/host/modules/dosbox/session_files.cpp)
target_link_libraries(tupix_dos_files PUBLIC tupix_machine)

# Built with emcmake: the program for a web page, and nothing else.
if(EMSCRIPTEN)
  include(src/host/web/web.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)

# Records of a run: trace, dumps, sound file, each written whole or not at all.
add_library(tupix_record STATIC src/host/record/dump.cpp src/host/record/output_file.cpp
                                src/host/record/png.cpp src/host/record/recorder.cpp
                                src/host/record/screenshot_folder.cpp src/host/record/wav.cpp)
target_link_libraries(tupix_record PUBLIC tupix_text tupix_sound PNG::PNG)

# Signals that end a run as Exit does.
add_library(tupix_signals STATIC src/host/signals/signal_watch.cpp)
target_include_directories(tupix_signals PUBLIC src)
target_link_libraries(tupix_signals PUBLIC Threads::Threads)

# The command line of the program and the tools, and what goes to standard error at the end.
add_library(tupix_cli STATIC src/host/cli/command_line.cpp src/host/cli/courseware_folder.cpp
                             src/host/cli/fatal_echo.cpp
                             src/host/cli/options.cpp src/host/cli/restart_arguments.cpp
                             src/host/cli/restart_session.cpp)
target_link_libraries(tupix_cli PUBLIC tupix_courseware tupix_keys tupix_modules)

# Starting the module programs the menu hands over to, DOS ones in DOSBox.
add_library(tupix_modules STATIC
  src/host/modules/module_exec.cpp
  src/host/modules/module_policy.cpp
  src/host/modules/dosbox/dos_runner.cpp
  src/host/modules/dosbox/dos_session.cpp)
target_link_libraries(tupix_modules PUBLIC tupix_dos_files tupix_record tupix_signals)

# The host without a window: virtual clock, keys from a list.
add_library(tupix_headless STATIC src/host/headless/headless_host.cpp)
target_link_libraries(tupix_headless PUBLIC tupix_keys tupix_modules tupix_record tupix_signals)

# Every shared part and the headless host, for the programs, tools and tests.
add_library(tupix_host INTERFACE)
target_link_libraries(tupix_host INTERFACE tupix_cli tupix_courseware tupix_headless tupix_keys
                                           tupix_modules tupix_record tupix_screen tupix_signals
                                           tupix_sound tupix_text)

# The window host: the only code that includes SDL.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(tupix_host_sdl STATIC
  src/host/sdl/audio_output.cpp
  src/host/sdl/drawing_path.cpp
  src/host/sdl/event_wait.cpp
  src/host/sdl/renderer_presenter.cpp
  src/host/sdl/sdl_host.cpp
  src/host/sdl/sdl_keys.cpp
  src/host/sdl/surface_presenter.cpp
  src/host/sdl/window_display.cpp
  src/host/sdl/window_manager.cpp
  src/host/sdl/window_thread.cpp)
target_link_libraries(tupix_host_sdl PUBLIC tupix_cli tupix_keys tupix_live tupix_modules
                                            tupix_record tupix_screen tupix_signals tupix_sound
                                            PkgConfig::SDL2 ${CMAKE_DL_LIBS})
# On X11 the window watches its connection itself; Xlib 1.8 lets a lost connection be survived.
find_package(X11)
if(X11_FOUND)
  include(CheckSymbolExists)
  set(CMAKE_REQUIRED_INCLUDES ${X11_INCLUDE_DIR})
  set(CMAKE_REQUIRED_LIBRARIES ${X11_LIBRARIES})
  check_symbol_exists(XSetIOErrorExitHandler X11/Xlib.h TUPIX_HAVE_IO_ERROR_EXIT_HANDLER)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_LIBRARIES)
endif()
if(X11_FOUND AND TUPIX_HAVE_IO_ERROR_EXIT_HANDLER)
  target_sources(tupix_host_sdl PRIVATE src/host/sdl/x11_event_wait.cpp)
  target_compile_definitions(tupix_host_sdl PRIVATE TUPIX_X11=1)
  target_link_libraries(tupix_host_sdl PRIVATE X11::X11)
endif()
