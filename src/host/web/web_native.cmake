# The page for web browsers, made by Emscripten beside the native build: build/web holds
# index.html, tupix.js and tupix.wasm with the demo courseware built in. A build of its own
# (emcmake) in build/web-build, configured with the demo this build lays out.
set(TUPIX_WEB_BUILD ${CMAKE_BINARY_DIR}/web-build)
set(TUPIX_WEB_DIR ${CMAKE_BINARY_DIR}/web)
# Debian's Emscripten runs its linker on Node, which must be told where Debian keeps modules.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
add_custom_target(web ALL
  COMMAND ${web_env} ${TUPIX_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${TUPIX_WEB_BUILD}
          -DCMAKE_BUILD_TYPE=Release -DTUPIX_WEB_DEMO=${TUPIX_DEMO_DIR}
          -DTUPIX_WEB_OUTPUT=${TUPIX_WEB_DIR} --log-level=WARNING
  COMMAND ${web_env} ${CMAKE_COMMAND} --build ${TUPIX_WEB_BUILD}
  COMMENT "Building the page for web browsers in ${TUPIX_WEB_DIR}"
  VERBATIM)
add_dependencies(web demo)
include(${CMAKE_CURRENT_SOURCE_DIR}/src/host/web/dos/dos.cmake)
