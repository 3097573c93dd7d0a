# The demo courseware: built into ${CMAKE_BINARY_DIR}/demo (script, pictures drawn by our
# generator, module stand-ins) so that `tupix` can run there; installed into share/tupix/demo.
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

# The module programs, made from their templates with execute permission. TUPIX.EXE finds the
# tupix binary by its place relative to the courseware: one folder up in the build tree, the
# install's bin folder once installed.
set(demo_staging ${CMAKE_BINARY_DIR}/demo-modules)
set(executable_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
set(TUPIX_FROM_DEMO ../tupix)
configure_file(demo/modules/launcher.sh.in ${demo_staging}/build/TUPIX.EXE @ONLY
               FILE_PERMISSIONS ${executable_permissions})
file(RELATIVE_PATH TUPIX_FROM_DEMO ${CMAKE_INSTALL_FULL_DATADIR}/tupix/demo
     ${CMAKE_INSTALL_FULL_BINDIR}/tupix)
configure_file(demo/modules/launcher.sh.in ${demo_staging}/install/TUPIX.EXE @ONLY
               FILE_PERMISSIONS ${executable_permissions})
foreach(module "NUMO.EXE;Practice Lab" "RIV.EXE;Laboratory")
  list(GET module 0 MODULE_FILE)
  list(GET module 1 MODULE_TITLE)
  configure_file(demo/modules/stand_in.sh.in ${demo_staging}/build/${MODULE_FILE} @ONLY
                 FILE_PERMISSIONS ${executable_permissions})
endforeach()

set(demo_modules)
foreach(module TUPIX.EXE NUMO.EXE RIV.EXE)
  add_custom_command(
    OUTPUT ${TUPIX_DEMO_DIR}/${module}
    COMMAND ${CMAKE_COMMAND} -E copy ${demo_staging}/build/${module} ${TUPIX_DEMO_DIR}/${module}
    DEPENDS ${demo_staging}/build/${module})
  list(APPEND demo_modules ${TUPIX_DEMO_DIR}/${module})
endforeach()

add_custom_target(demo ALL DEPENDS ${demo_pictures} ${TUPIX_DEMO_DIR}/DATA ${demo_modules} tupix)

install(FILES ${demo_pictures} ${TUPIX_DEMO_DIR}/DATA DESTINATION ${CMAKE_INSTALL_DATADIR}/tupix/demo)
install(PROGRAMS ${demo_staging}/install/TUPIX.EXE ${demo_staging}/build/NUMO.EXE
                 ${demo_staging}/build/RIV.EXE DESTINATION ${CMAKE_INSTALL_DATADIR}/tupix/demo)

# The program's icon: the demo's carbon atom, as PNG at the sizes desktops ask for.
add_executable(tupix_make_icon demo/generator/icon.cpp)
target_link_libraries(tupix_make_icon PRIVATE tupix_demo_drawing)
set(TUPIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TUPIX_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_files)
foreach(size ${TUPIX_ICON_SIZES})
  list(APPEND icon_files ${TUPIX_ICON_DIR}/${size}x${size}/tupix.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND tupix_make_icon ${TUPIX_ICON_DIR} ${TUPIX_ICON_SIZES}
  DEPENDS tupix_make_icon
  COMMENT "Drawing the icon")
add_custom_target(icon ALL DEPENDS ${icon_files})
