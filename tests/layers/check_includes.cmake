# Checks that the courseware, its services and the emulated machine stay plain standard C++:
# they include only the C++ standard library and their own layer or the layers below, so they
# build for any host (a window, a browser, a test) without SDL, POSIX or emscripten.
# Run as: cmake -DSOURCE_DIR=<repository> -P check_includes.cmake

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

# What each layer may include of the project: itself and the layers below it.
set(allowed_machine "machine")
set(allowed_services "machine|services")
set(allowed_flow "machine|services|flow")

set(problems "")
foreach(layer machine services flow)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp"
       "${SOURCE_DIR}/src/${layer}/*.inc")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        list(FIND standard_headers "${CMAKE_MATCH_1}" found)
        if(found EQUAL -1)
          string(APPEND problems "${source}: ${line} is not a standard C++ header\n")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(NOT header MATCHES "^(${allowed_${layer}})/")
          string(APPEND problems "${source}: ${line} is outside what ${layer} may use\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
