# The demo courseware: built into ${CMAKE_BINARY_DIR}/demo (script, pictures drawn by our
# generator, module programs assembled from demo/modules) so that `tupix` can run there;
# installed into share/tupix/demo.
include(GNUInstallDirs)

add_library(tupix_demo_drawing STATIC
  demo/generator/atom_picture.cpp
  demo/generator/canvas.cpp
  demo/generator/chart_picture.cpp
  demo/generator/orbit_frames.cpp
  demo/generator/preview.cpp
  demo/generator/small_font.cpp
  demo/generator/space_picture.cpp)
target_include_directories(tupix_demo_drawing PUBLIC demo/generator)
target_link_libraries(tupix_demo_drawing PUBLIC tupix_flow tupix_host)

add_executable(tupix_make_pictures demo/generator/make_pictures.cpp)
target_link_libraries(tupix_make_pictures PRIVATE tupix_demo_drawing)

set(TUPIX_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
set(TUPIX_DEMO_PICTURES B1.DAT B2.DAT B3.DAT B4.DAT B5.DAT B6.DAT B7.DAT B8.DAT SPACE.dat CART.DAT
                        THIM2.B)
list(TRANSFORM TUPIX_DEMO_PICTURES PREPEND ${TUPIX_DEMO_DIR}/ OUTPUT_VARIABLE demo_pictures)
add_custom_command(
  OUTPUT ${demo_pictures}
  COMMAND tupix_make_pictures ${TUPIX_DEMO_DIR}
  DEPENDS tupix_make_pictures
  COMMENT "Drawing the demo courseware's pictures")

add_custom_command(
  OUTPUT ${TUPIX_DEMO_DIR}/DATA
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/demo/DATA ${TUPIX_DEMO_DIR}/DATA
  DEPENDS ${CMAKE_SOURCE_DIR}/demo/DATA)

# The module programs: small DOS programs of our own, assembled with nasm. NUMO.EXE and RIV.EXE
# say that their part of the courseware is not in the demo and hand back to the menu; TUPIX.EXE
# is the menu, which tupix is (a hand-over to it starts tupix again).
find_program(TUPIX_NASM nasm)
if(NOT TUPIX_NASM)
  message(FATAL_ERROR "nasm is not installed: it assembles the demo courseware's module programs "
                      "(apt install nasm; `make deps` installs it)")
endif()
set(demo_module_source ${CMAKE_SOURCE_DIR}/demo/modules)
file(MAKE_DIRECTORY ${TUPIX_DEMO_DIR})
set(demo_modules)
foreach(module "TUPIX.EXE;menu;" "NUMO.EXE;not_in_demo;Practice Lab"
               "RIV.EXE;not_in_demo;Laboratory")
  list(GET module 0 module_file)
  list(GET module 1 module_source)
  list(GET module 2 module_title)
  set(module_defines)
  if(module_title)
    set(module_defines "-DTITLE='${module_title}'")
  endif()
  add_custom_command(
    OUTPUT ${TUPIX_DEMO_DIR}/${module_file}
    # Made anew, so that no permission of an earlier file stays.
    COMMAND ${CMAKE_COMMAND} -E rm -f ${TUPIX_DEMO_DIR}/${module_file}
    COMMAND ${TUPIX_NASM} -f bin -i ${demo_module_source}/ ${module_defines}
            -o ${TUPIX_DEMO_DIR}/${module_file} ${demo_module_source}/${module_source}.asm
    DEPENDS ${demo_module_source}/${module_source}.asm ${demo_module_source}/dos_exe.inc
    COMMENT "Assembling the demo's ${module_file}"
    VERBATIM)
  list(APPEND demo_modules ${TUPIX_DEMO_DIR}/${module_file})
endforeach()

add_custom_target(demo ALL DEPENDS ${demo_pictures} ${TUPIX_DEMO_DIR}/DATA ${demo_modules} tupix)

# The modules are data to the host, like the pictures: no execute permission.
install(FILES ${demo_pictures} ${TUPIX_DEMO_DIR}/DATA ${demo_modules}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tupix/demo)

# The program's icon: the demo's carbon atom, as PNG at the sizes desktops ask for.
add_executable(tupix_make_icon demo/generator/icon.cpp)
target_link_libraries(tupix_make_icon PRIVATE tupix_demo_drawing)
set(TUPIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TUPIX_ICON_SIZES 16 24 32 48 64 128 256)
# The sizes an installable web app names in its manifest (the page's, not the desktop's).
set(TUPIX_APP_ICON_SIZES 192 512)
set(icon_files)
foreach(size ${TUPIX_ICON_SIZES} ${TUPIX_APP_ICON_SIZES})
  list(APPEND icon_files ${TUPIX_ICON_DIR}/${size}x${size}/tupix.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND tupix_make_icon ${TUPIX_ICON_DIR} ${TUPIX_ICON_SIZES} ${TUPIX_APP_ICON_SIZES}
  DEPENDS tupix_make_icon
  COMMENT "Drawing the icon")
add_custom_target(icon ALL DEPENDS ${icon_files})
