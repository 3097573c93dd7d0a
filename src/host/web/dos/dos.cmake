# The page's DOS part: the npm package "emulators" (DOSBox in WebAssembly, GPL-2.0), at the version
# package-lock.json pins, copied unchanged beside the page into dos/ with its licence and a note of
# its source. Without npm the page is built without it, and says so when a module is chosen.
option(TUPIX_WEB_DOS "Ship the DOS emulator with the page (needs npm)" ON)
find_program(TUPIX_NPM npm)
if(NOT TUPIX_WEB_DOS OR NOT TUPIX_NPM)
  if(TUPIX_WEB_DOS)
    message(STATUS "No npm: the page is built without its DOS part")
  endif()
  return()
endif()

set(dos_source ${CMAKE_SOURCE_DIR}/src/host/web/dos)
set(dos_install ${CMAKE_BINARY_DIR}/web-dos)
set(dos_package ${dos_install}/node_modules/emulators)
set(dos_files ${dos_package}/dist/emulators.js ${dos_package}/dist/wdosbox.js
              ${dos_package}/dist/wdosbox.wasm ${dos_package}/LICENSE)
add_custom_command(
  OUTPUT ${dos_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_install}
  COMMAND ${CMAKE_COMMAND} -E copy ${dos_source}/package.json ${dos_source}/package-lock.json
          ${dos_install}
  COMMAND ${TUPIX_NPM} ci --prefix ${dos_install} --ignore-scripts --no-audit --no-fund
          --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${dos_files}
  DEPENDS ${dos_source}/package.json ${dos_source}/package-lock.json
  COMMENT "Fetching the page's DOS emulator (npm package emulators)"
  VERBATIM)

set(dos_outputs)
foreach(file ${dos_files} ${dos_source}/README.txt)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${TUPIX_WEB_DIR}/dos/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${TUPIX_WEB_DIR}/dos/${name}
    DEPENDS ${file})
  list(APPEND dos_outputs ${TUPIX_WEB_DIR}/dos/${name})
endforeach()
add_custom_target(web_dos DEPENDS ${dos_outputs})
add_dependencies(web web_dos)
