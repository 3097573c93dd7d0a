# The program for a web page (configured with emcmake): tupix.wasm, and the page's script
# (its modules with the program's tupix.js, bundled into tupix_page.js) beside index.html and
# page.css in TUPIX_WEB_OUTPUT.
set(TUPIX_WEB_DEMO "" CACHE PATH "The laid-out demo courseware to build into the page")
set(TUPIX_WEB_OUTPUT ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is put together")
if(NOT EXISTS "${TUPIX_WEB_DEMO}/DATA")
  message(FATAL_ERROR "TUPIX_WEB_DEMO must name a laid-out demo courseware (with DATA)")
endif()

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/host/web)
add_executable(tupix_web ${web_dir}/dom_keys.cpp ${web_dir}/module_display.cpp ${web_dir}/module_frame.cpp
                         ${web_dir}/module_keys.cpp ${web_dir}/page_bridge.cpp ${web_dir}/page_canvas.cpp
                         ${web_dir}/web_host.cpp ${web_dir}/web_main.cpp)
target_link_libraries(tupix_web PRIVATE tupix_courseware tupix_dos_files tupix_flow tupix_keys tupix_live
                                        tupix_screen tupix_sound tupix_text)
# The program's tupix.js goes beside copies of the page's modules, which import it.
set(page_stage ${CMAKE_BINARY_DIR}/page)
set_target_properties(tupix_web PROPERTIES OUTPUT_NAME tupix SUFFIX .js
                                           RUNTIME_OUTPUT_DIRECTORY ${page_stage})
# The courseware's waits are loops that must yield to the browser: Asyncify, with exceptions
# done in JavaScript (wasm exceptions and Asyncify do not mix in this toolchain).
target_compile_options(tupix_web PRIVATE -fexceptions)
target_compile_options(tupix_flow PRIVATE -fexceptions)
target_compile_options(tupix_services PRIVATE -fexceptions)
target_compile_options(tupix_machine PRIVATE -fexceptions)
foreach(library tupix_courseware tupix_dos_files tupix_keys tupix_live tupix_screen tupix_sound tupix_text)
  target_compile_options(${library} PRIVATE -fexceptions)
endforeach()
# Optimised across files: the program comes to the page 11 KB (gzip) smaller.
foreach(library tupix_web tupix_flow tupix_services tupix_machine tupix_courseware tupix_dos_files tupix_keys
                tupix_live tupix_screen tupix_sound tupix_text)
  target_compile_options(${library} PRIVATE -flto)
endforeach()
target_link_options(tupix_web PRIVATE -flto)
set(web_exports _tupix_page_constants _tupix_run _tupix_key_event _tupix_resized _tupix_sound_pump _tupix_toggle_mute
                _tupix_screenshot _tupix_screen_text _tupix_stop _tupix_dos_batch _tupix_dos_guard _tupix_module_open
                _tupix_module_close _tupix_module_resized _tupix_module_frame _tupix_module_screenshot
                _tupix_module_key _malloc _free)
list(JOIN web_exports "," web_exports)
target_link_options(tupix_web PRIVATE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createTupix -sENVIRONMENT=web -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=${web_exports}
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,stringToUTF8,UTF8ToString,HEAPU8
  "SHELL:--embed-file ${TUPIX_WEB_DEMO}@/demo")
# Every file of the demo is built in: a new picture or module means a new page.
file(GLOB web_demo_files CONFIGURE_DEPENDS ${TUPIX_WEB_DEMO}/*)
set_property(TARGET tupix_web APPEND PROPERTY LINK_DEPENDS ${web_demo_files})

# One script for the page instead of a request per module: bundled and minified, with the
# parts only some runs need (the DOS session, the test record) in files of their own, fetched
# when imported. Source maps beside them for the browser's developer tools.
find_program(TUPIX_ESBUILD esbuild)
if(NOT TUPIX_ESBUILD)
  message(FATAL_ERROR "The page's script is bundled with esbuild: install Debian's esbuild package")
endif()
file(GLOB page_scripts CONFIGURE_DEPENDS ${web_dir}/page/*.js)
add_custom_command(OUTPUT ${TUPIX_WEB_OUTPUT}/tupix_page.js ${TUPIX_WEB_OUTPUT}/tupix.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${page_scripts} ${page_stage}
  COMMAND ${CMAKE_COMMAND} -DESBUILD=${TUPIX_ESBUILD} -DSTAGE=${page_stage} -DOUTPUT=${TUPIX_WEB_OUTPUT}
          -P ${web_dir}/page_bundle.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${page_stage}/tupix.wasm ${TUPIX_WEB_OUTPUT}/tupix.wasm
  DEPENDS tupix_web ${page_scripts} ${web_dir}/page_bundle.cmake
  COMMENT "Bundling the page's script"
  VERBATIM)
set(page_outputs ${TUPIX_WEB_OUTPUT}/tupix_page.js ${TUPIX_WEB_OUTPUT}/tupix.wasm)
# The speaker's processor runs in the audio thread, loaded by itself: not bundled.
foreach(page_file index.html page.css audio_worklet.js)
  add_custom_command(OUTPUT ${TUPIX_WEB_OUTPUT}/${page_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/page/${page_file} ${TUPIX_WEB_OUTPUT}/${page_file}
    DEPENDS ${web_dir}/page/${page_file})
  list(APPEND page_outputs ${TUPIX_WEB_OUTPUT}/${page_file})
endforeach()
add_custom_target(tupix_web_page ALL DEPENDS ${page_outputs})
