# Rewrites cp437_8x8.txt from SDL2_gfx's font header, keeping the header's notice. Run it again
# only to take the glyphs from another SDL2_gfx release:
#   cmake -DHEADER=/usr/include/SDL2/SDL2_gfxPrimitives_font.h -P from_sdl2_gfx.cmake
# The SDL2_gfx version is read from SDL2_gfxPrimitives.h beside the header, or given as
# -DSDL2_GFX_VERSION=x.y.z. -DOUTPUT=file writes somewhere other than beside this script.

cmake_minimum_required(VERSION 3.20)

if(NOT HEADER)
  message(FATAL_ERROR "Give the font header: -DHEADER=.../SDL2/SDL2_gfxPrimitives_font.h")
endif()
if(NOT OUTPUT)
  set(OUTPUT "${CMAKE_CURRENT_LIST_DIR}/cp437_8x8.txt")
endif()
if(NOT SDL2_GFX_VERSION)
  get_filename_component(header_dir "${HEADER}" DIRECTORY)
  set(version_header "${header_dir}/SDL2_gfxPrimitives.h")
  if(NOT EXISTS "${version_header}")
    message(FATAL_ERROR "No ${version_header}: give -DSDL2_GFX_VERSION=x.y.z")
  endif()
  file(READ "${version_header}" text)
  foreach(part MAJOR MINOR MICRO)
    if(NOT text MATCHES "#define[ \t]+SDL2_GFXPRIMITIVES_${part}[ \t]+([0-9]+)")
      message(FATAL_ERROR "${version_header} has no SDL2_GFXPRIMITIVES_${part}")
    endif()
    list(APPEND numbers ${CMAKE_MATCH_1})
  endforeach()
  list(JOIN numbers "." SDL2_GFX_VERSION)
endif()

file(READ "${HEADER}" header)

# The notice is the comment the header opens with.
string(FIND "${header}" "*/" notice_end)
if(NOT header MATCHES "^/\\*" OR notice_end EQUAL -1)
  message(FATAL_ERROR "${HEADER} does not open with its notice")
endif()
math(EXPR notice_length "${notice_end} - 2")
string(SUBSTRING "${header}" 2 ${notice_length} notice)
string(STRIP "${notice}" notice)
string(REPLACE "\n" "\n// " notice "// ${notice}")
string(REGEX REPLACE " +\n" "\n" notice "${notice}")

# The table: one "0xNN," a line, 8 a glyph, row by row, leftmost pixel in the top bit.
file(STRINGS "${HEADER}" rows REGEX "^[ \t]*0x[0-9a-fA-F][0-9a-fA-F],")
list(LENGTH rows count)
if(NOT count EQUAL 2048)
  message(FATAL_ERROR "${HEADER}: ${count} table bytes where 256 glyphs of 8 need 2048")
endif()

# What each code shows, to find a glyph by eye (codes 32-126 are ASCII). Labels only: the font
# is the rows.
set(low "" ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼)
set(high
  Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
  á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « » ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
  └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
  α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ "")

set(out "${notice}\n")
string(APPEND out "//\n")
string(APPEND out "// Altered form: the IBM PC 8 x 8 font (code page 437) of SDL2_gfx ${SDL2_GFX_VERSION}'s\n")
string(APPEND out "// SDL2_gfxPrimitives_font.h, the same glyphs laid out as text by from_sdl2_gfx.cmake.\n")
string(APPEND out "// See README.md beside this file.\n")
string(APPEND out "//\n")
string(APPEND out "// Each glyph is a line with its code (and what it shows), then its 8 rows, top first:\n")
string(APPEND out "// '#' a foreground pixel, '.' background. Lines starting with // and blank lines are\n")
string(APPEND out "// skipped.\n")

set(index 0)
foreach(code RANGE 255)
  math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
  string(TOUPPER "${hex}" hex)
  string(REGEX REPLACE "^0X(.)$" "0X0\\1" hex "${hex}")
  string(REPLACE "0X" "0x" hex "${hex}")
  if(code LESS 32)
    list(GET low ${code} label)
  elseif(code EQUAL 127)
    set(label "⌂")
  elseif(code GREATER 127)
    math(EXPR high_index "${code} - 128")
    list(GET high ${high_index} label)
  elseif(code EQUAL 32)
    set(label "")  # space
  else()
    string(ASCII ${code} label)
  endif()
  if(label STREQUAL "")
    string(APPEND out "\n${hex}\n")
  else()
    string(APPEND out "\n${hex} ${label}\n")
  endif()
  foreach(line RANGE 7)
    list(GET rows ${index} row)
    math(EXPR index "${index} + 1")
    string(REGEX MATCH "0x[0-9a-fA-F][0-9a-fA-F]" byte "${row}")
    math(EXPR value "${byte}")
    set(pixels "")
    foreach(bit 7 6 5 4 3 2 1 0)
      math(EXPR lit "(${value} >> ${bit}) & 1")
      if(lit)
        string(APPEND pixels "#")
      else()
        string(APPEND pixels ".")
      endif()
    endforeach()
    string(APPEND out "${pixels}\n")
  endforeach()
endforeach()

file(WRITE "${OUTPUT}" "${out}")
message(STATUS "Wrote ${OUTPUT} from ${HEADER} (SDL2_gfx ${SDL2_GFX_VERSION})")
