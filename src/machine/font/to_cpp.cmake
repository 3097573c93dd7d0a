# Turns cp437_8x8.txt into the byte table font.cpp includes, one glyph a line. Run by the build:
#   cmake -DINPUT=cp437_8x8.txt -DOUTPUT=cp437_8x8.inc -P to_cpp.cmake
# A glyph out of order, short of rows or with a row that is not 8 of '#' and '.' stops the build
# with the line it is on.

cmake_minimum_required(VERSION 3.20)

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "Usage: cmake -DINPUT=font.txt -DOUTPUT=font.inc -P to_cpp.cmake")
endif()

file(READ "${INPUT}" text)
# Lines are split on ';', and brackets would hold lists together: neither is in a row or a code
# line, so in comments and labels they are only blanked.
string(REGEX REPLACE "[];[\\\\\r]" " " text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(code 0)  # the glyph expected next
set(rows 8)  # rows of it seen so far; 8 before the first
set(bytes "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^//")
    continue()
  endif()
  if(line MATCHES "^0x([0-9A-Fa-f][0-9A-Fa-f])( |$)")
    math(EXPR value "0x${CMAKE_MATCH_1}")
    if(NOT rows EQUAL 8)
      message(FATAL_ERROR "${INPUT}:${number}: the glyph before this one has ${rows} rows, not 8")
    endif()
    if(NOT value EQUAL code)
      math(EXPR want "${code}" OUTPUT_FORMAT HEXADECIMAL)
      message(FATAL_ERROR "${INPUT}:${number}: glyph ${want} expected here, in code order")
    endif()
    set(rows 0)
    set(bytes "")
    continue()
  endif()
  if(NOT line MATCHES "^[#.][#.][#.][#.][#.][#.][#.][#.]$")
    message(FATAL_ERROR
      "${INPUT}:${number}: not a glyph code (0xNN) nor a row of 8 '#' and '.': ${line}")
  endif()
  if(rows EQUAL 8)
    message(FATAL_ERROR "${INPUT}:${number}: a ninth row, or a row before the first code")
  endif()
  set(value 0)
  foreach(bit RANGE 7)
    string(SUBSTRING "${line}" ${bit} 1 pixel)
    math(EXPR value "${value} * 2")
    if(pixel STREQUAL "#")
      math(EXPR value "${value} + 1")
    endif()
  endforeach()
  math(EXPR value "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND bytes "${value}, ")
  math(EXPR rows "${rows} + 1")
  if(rows EQUAL 8)
    math(EXPR label "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND out "${bytes}// ${label}\n")
    math(EXPR code "${code} + 1")
  endif()
endforeach()
if(NOT rows EQUAL 8 OR NOT code EQUAL 256)
  message(FATAL_ERROR "${INPUT}: ends at glyph ${code} row ${rows}; 256 glyphs of 8 rows are needed")
endif()

get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// Made from ${source}: edit that file.\n${out}")
