# The page for web browsers, made by Emscripten beside the native build: build/web holds
# index.html, tupix.js and tupix.wasm with the demo courseware built in. A build of its own
# (emcmake) in build/web-build, configured with the demo this build lays out.
set(TUPIX_WEB_BUILD ${CMAKE_BINARY_DIR}/web-build)
set(TUPIX_WEB_DIR ${CMAKE_BINARY_DIR}/web)
# Debian's Emscripten runs its linker on Node, which must be told where Debian keeps modules.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# Under make, the page's build is a sub-make of this one: it shares its jobs (-j), and make says
# nothing when nothing changed.
if(CMAKE_GENERATOR STREQUAL "Unix Makefiles")
  set(web_generator -G "Unix Makefiles")
  set(web_build $(MAKE) -C ${TUPIX_WEB_BUILD} --no-print-directory)
else()
  set(web_generator)
  set(web_build ${CMAKE_COMMAND} --build ${TUPIX_WEB_BUILD})
endif()
# Configured once, or again when what it is configured with changes here: from then on the
# Emscripten build checks its own CMake files, as every CMake build does. The stamp is made only
# by a configure that succeeded. Quiet: no "Built target" line for each library of the page.
set(web_configured ${TUPIX_WEB_BUILD}/configured.stamp)
add_custom_command(OUTPUT ${web_configured}
  COMMAND ${web_env} ${TUPIX_EMCMAKE} ${CMAKE_COMMAND} ${web_generator} -S ${CMAKE_SOURCE_DIR}
          -B ${TUPIX_WEB_BUILD}
          -DCMAKE_BUILD_TYPE=Release -DTUPIX_WEB_DEMO=${TUPIX_DEMO_DIR}
          -DTUPIX_WEB_OUTPUT=${TUPIX_WEB_DIR} -DCMAKE_TARGET_MESSAGES=OFF --log-level=WARNING
  COMMAND ${CMAKE_COMMAND} -E touch ${web_configured}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Configuring the page for web browsers in ${TUPIX_WEB_BUILD}"
  VERBATIM)
# The demo's atom as the page's icon.
add_custom_command(OUTPUT ${TUPIX_WEB_DIR}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${TUPIX_ICON_DIR}/32x32/tupix.png ${TUPIX_WEB_DIR}/favicon.png
  DEPENDS ${TUPIX_ICON_DIR}/32x32/tupix.png icon)
# The page as an installable app: its manifest and the atom at the sizes the manifest names.
set(app_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/host/web/app)
set(app_files ${TUPIX_WEB_DIR}/manifest.webmanifest)
add_custom_command(OUTPUT ${TUPIX_WEB_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${app_dir}/manifest.webmanifest ${TUPIX_WEB_DIR}
  DEPENDS ${app_dir}/manifest.webmanifest)
foreach(size ${TUPIX_APP_ICON_SIZES})
  add_custom_command(OUTPUT ${TUPIX_WEB_DIR}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${TUPIX_ICON_DIR}/${size}x${size}/tupix.png
            ${TUPIX_WEB_DIR}/icon-${size}.png
    DEPENDS ${TUPIX_ICON_DIR}/${size}x${size}/tupix.png icon)
  list(APPEND app_files ${TUPIX_WEB_DIR}/icon-${size}.png)
endforeach()
# Last, once every file of the page is there: its service worker, which lists them all. Made at
# every build, from whatever the page's builds put into build/web.
add_custom_target(web ALL
  COMMAND ${web_env} ${web_build}
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${TUPIX_WEB_DIR} -P ${app_dir}/release.cmake
  DEPENDS ${web_configured} ${TUPIX_WEB_DIR}/favicon.png ${app_files}
  VERBATIM)
add_dependencies(web demo icon)
include(${CMAKE_CURRENT_SOURCE_DIR}/src/host/web/dos/dos.cmake)
