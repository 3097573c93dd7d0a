# Makes the page's service worker from service_worker.js.in and what the built page holds: every
# file in WEB_DIR with the SHA-256 of its bytes, the DOS part (dos/) listed apart, and a version
# of each list, a hash of it. Run after everything else of the page is in place:
#   cmake -DWEB_DIR=build/web -P release.cmake
# The worker is written only when it changes, so an unchanged page stays the same version.
set(worker_name service_worker.js)
if(NOT IS_DIRECTORY "${WEB_DIR}")
  message(FATAL_ERROR "WEB_DIR must name the built page's folder")
endif()
get_filename_component(WEB_DIR "${WEB_DIR}" ABSOLUTE)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(SORT files)
set(page_entries)
set(dos_entries)
foreach(file ${files})
  # The worker itself is not one of the files it keeps, nor are hidden files.
  # Source maps are for developer tools, which fetch them from the server.
  if(file STREQUAL worker_name OR file MATCHES "(^|/)\\." OR file MATCHES "\\.map$")
    continue()
  endif()
  file(SHA256 ${WEB_DIR}/${file} hash)
  string(REPLACE "\\" "\\\\" quoted "${file}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  if(file MATCHES "^dos/")
    list(APPEND dos_entries "      \"${quoted}\": \"${hash}\"")
  else()
    list(APPEND page_entries "      \"${quoted}\": \"${hash}\"")
  endif()
endforeach()
if(NOT page_entries)
  message(FATAL_ERROR "${WEB_DIR} holds no page")
endif()

# One part of the release: its version (the first 16 hex digits of the hash of its list) and
# its files.
function(release_part entries out)
  list(JOIN entries ",\n" listed)
  string(SHA256 version "${listed}")
  string(SUBSTRING ${version} 0 16 version)
  set(${out} "{\n    \"version\": \"${version}\",\n    \"files\": {\n${listed}\n    }\n  }"
      PARENT_SCOPE)
endfunction()
release_part("${page_entries}" page)
release_part("${dos_entries}" dos)

file(READ ${CMAKE_CURRENT_LIST_DIR}/service_worker.js.in worker)
string(REPLACE "@RELEASE@" "{\n  \"page\": ${page},\n  \"dos\": ${dos}\n}" worker "${worker}")
set(output ${WEB_DIR}/${worker_name})
set(before "")
if(EXISTS ${output})
  file(READ ${output} before)
endif()
if(NOT before STREQUAL worker)
  # Whole or not at all; the hidden name is never listed.
  file(WRITE ${WEB_DIR}/.${worker_name}.new "${worker}")
  file(RENAME ${WEB_DIR}/.${worker_name}.new ${output})
endif()
