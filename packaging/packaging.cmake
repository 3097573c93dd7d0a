# What makes tupix an installed program: manual pages, the demo's launcher, a desktop entry and
# its icon, the licence, and the Debian package (`make deb`) of everything installed.
include(GNUInstallDirs)
# Installing (and so packaging) takes what is built, and builds nothing: `make install` and
# `make deb` build first, and the package's test runs after the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TUPIX_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(executable_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)

# Manual pages, written in scdoc and made into roff, compressed as Debian installs them.
find_program(TUPIX_SCDOC scdoc)
set(TUPIX_MAN_PAGES)
if(TUPIX_SCDOC)
  # The programs' pages, and the courseware's files in section 5.
  foreach(page tupix.1 tupix-script.1 tupix-picture.1 tupix-courseware.5)
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
    set(source ${TUPIX_PACKAGING_DIR}/man/${page}.scd)
    set(page_file ${TUPIX_PACKAGING_DIR}/man/${page}.gz)
    configure_file(${CMAKE_SOURCE_DIR}/man/${page}.scd ${source} @ONLY)
    add_custom_command(
      OUTPUT ${page_file}
      COMMAND sh -c "\"$0\" < \"$1\" | gzip -9n > \"$2\"" ${TUPIX_SCDOC} ${source} ${page_file}
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/man/${page}.scd
      COMMENT "Making the manual page ${page}"
      VERBATIM)
    list(APPEND TUPIX_MAN_PAGES ${page_file})
    install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  # The launcher of the demo is told about in tupix(1).
  file(WRITE ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1 ".so man1/tupix.1\n")
  add_custom_command(
    OUTPUT ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1.gz
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1
            ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1.gz
    DEPENDS ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1
    VERBATIM)
  add_custom_target(man ALL DEPENDS ${TUPIX_MAN_PAGES} ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1.gz)
  install(FILES ${TUPIX_PACKAGING_DIR}/man/tupix-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "No scdoc: the manual pages are not made (make deps installs it)")
endif()

# The demo's launcher finds the installed demo by its place relative to itself.
file(RELATIVE_PATH TUPIX_DEMO_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tupix/demo)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tupix-demo.sh.in ${TUPIX_PACKAGING_DIR}/tupix-demo
               @ONLY FILE_PERMISSIONS ${executable_permissions})
install(PROGRAMS ${TUPIX_PACKAGING_DIR}/tupix-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/tupix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${TUPIX_ICON_SIZES})
  install(FILES ${TUPIX_ICON_DIR}/${size}x${size}/tupix.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The licence, where Debian keeps it: the copyright file of the package's documentation.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence_paragraphs "${licence}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licence_indented "${licence_paragraphs}")
file(WRITE ${TUPIX_PACKAGING_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: tupix\n\n"
     "Files: *\nCopyright: 2026 The tupix authors\nLicense: MIT\n ${licence_indented}")
# Debian's changelog of the package, compressed as Debian keeps it.
add_custom_command(
  OUTPUT ${TUPIX_PACKAGING_DIR}/changelog.gz
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${TUPIX_PACKAGING_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${TUPIX_PACKAGING_DIR}/changelog.gz)
install(FILES ${TUPIX_PACKAGING_DIR}/copyright ${TUPIX_PACKAGING_DIR}/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack` in the build folder, or `make deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tupix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tupix developers <tupix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "front program of a DOS chemistry courseware, on today's machines")
# Below the summary, which CPack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tupix runs the paged introduction and the main menu of a chemistry
courseware for the IBM PC: CGA pictures, an animation with a speaker tune,
and the hand-over to the courseware's modules. It emulates the CGA display,
the keyboard, the PC speaker and DOS files closely enough that screens, keys
and tones match the original. A short demo courseware comes with it, started
from the desktop's menu.
.
tupix-script and tupix-picture help authors of courseware: the first checks
a script and renders its pages, the second converts pictures to and from PNG.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The run-time libraries (SDL2, libpng, ...) as dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
