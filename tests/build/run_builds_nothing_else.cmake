# `make run` builds what running needs and nothing else: the targets it asks the build for are
# read from a dry run of the Makefile (`make -n run`), and every target those bring in from a dry
# run of the build itself, which names each target's folder (CMakeFiles/NAME.dir/).
# -DSOURCE_DIR= -DBUILD_DIR= -DMAKE= -DGENERATOR= -DNEEDED="tupix;demo" -DNOT_NEEDED="a;b;..."
cmake_minimum_required(VERSION 3.20)
if(NOT GENERATOR MATCHES "Makefiles")
  message("The dry run of the build is read for Makefile generators only, not ${GENERATOR}")
  return()
endif()

execute_process(COMMAND ${MAKE} -n -C ${SOURCE_DIR} run BUILD=${BUILD_DIR}
                OUTPUT_VARIABLE plan ERROR_VARIABLE problems RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make -n run failed: ${problems}")
endif()
string(REGEX MATCH "cmake --build [^\n]*--target ([^\n]*)" command "${plan}")
if(NOT command)
  message(FATAL_ERROR "make run builds no named targets but all of them:\n${plan}")
endif()
separate_arguments(targets UNIX_COMMAND "${CMAKE_MATCH_1}")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${targets} -- -n
                OUTPUT_VARIABLE steps ERROR_VARIABLE problems RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the dry run of the build failed: ${problems}")
endif()
string(REGEX MATCHALL "CMakeFiles/[A-Za-z0-9_.+-]+\\.dir/" folders "${steps}")
set(built)
foreach(folder ${folders})
  string(REGEX REPLACE "CMakeFiles/(.*)\\.dir/" "\\1" target "${folder}")
  list(APPEND built ${target})
endforeach()
list(REMOVE_DUPLICATES built)

foreach(target ${NEEDED})
  if(NOT target IN_LIST built)
    message(FATAL_ERROR "make run does not build ${target} (it builds: ${built})")
  endif()
endforeach()
set(extra)
foreach(target ${built})
  if(target IN_LIST NOT_NEEDED)
    list(APPEND extra ${target})
  endif()
endforeach()
if(extra)
  message(FATAL_ERROR "make run builds what running does not need: ${extra}")
endif()
message("make run builds ${targets}: ${built}")
