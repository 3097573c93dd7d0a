# Bundles the page's script modules (with the program's tupix.js beside them in STAGE) into
# OUTPUT: tupix_page.js and its chunks, named by their content's hash. The chunks of an earlier
# build go first, so the page's folder holds only what this page fetches.
#   cmake -DESBUILD=esbuild -DSTAGE=build/page -DOUTPUT=build/web -P page_bundle.cmake
file(GLOB earlier ${OUTPUT}/tupix_*.js ${OUTPUT}/tupix_*.js.map)
if(earlier)
  file(REMOVE ${earlier})
endif()
execute_process(COMMAND ${ESBUILD} ${STAGE}/main.js --bundle --format=esm --splitting --minify
                        --sourcemap --outdir=${OUTPUT} --entry-names=tupix_page
                        --chunk-names=tupix_[name]-[hash] --log-level=warning
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "esbuild could not bundle the page's script")
endif()
