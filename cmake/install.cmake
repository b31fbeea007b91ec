# Installing the programs like any Linux tool: `cmake --install <build> [--prefix <folder>]`,
# and a .deb made by `cpack -G DEB` from the build folder (scripts/make-deb.sh).
include(GNUInstallDirs)

# The programs find the shipped files beside themselves first, then in the data folder: the
# way there from the programs' folder is fixed by the layout, so any prefix works.
set(VELTRONA_INSTALL_DATA_FOLDER "${CMAKE_INSTALL_DATADIR}/veltrona")
file(RELATIVE_PATH VELTRONA_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/veltrona")
set_source_files_properties(platform/shipped_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "VELTRONA_DATA_FROM_PROGRAM=\"${VELTRONA_DATA_FROM_PROGRAM}\"")

if(UNIX)
  install(TARGETS veltrona veltrona-okno RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # The official schema set byte for byte (its manifest included), and the window's images.
  install(DIRECTORY "${VELTRONA_SCHEMA_DIR}/" DESTINATION "${VELTRONA_INSTALL_DATA_FOLDER}/schemas/jpk_kr_pd_1-1")
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${VELTRONA_INSTALL_DATA_FOLDER}/assets")

  # The man page compressed as Debian lays man pages out (gzip -9n: no name, no time inside).
  install(CODE "
    set(page \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/veltrona.1.gz\")
    message(STATUS \"Installing: \${page}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    execute_process(COMMAND gzip -9n -c \"${CMAKE_SOURCE_DIR}/docs/veltrona.1\" OUTPUT_FILE \"\${page}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"gzip of the man page failed: \${status}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${page}\")")
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/veltrona.bash-completion"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME veltrona)
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/veltrona-okno.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${CMAKE_SOURCE_DIR}/assets/mirvano-znak.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps" RENAME veltrona.png)
endif()

# `cpack -G DEB` from the build folder: a Debian package of the installed tree, its library
# dependencies found by dpkg-shlibdeps from the programs themselves.
if(UNIX)
  set(CPACK_PACKAGE_NAME veltrona)
  set(CPACK_PACKAGE_VENDOR "Veltrona")
  # Whoever builds the package for others names themselves: -DVELTRONA_DEB_MAINTAINER="Name <mail>".
  set(VELTRONA_DEB_MAINTAINER "Zespół Veltrona <veltrona@example.invalid>" CACHE STRING "Maintainer of the .deb")
  set(CPACK_PACKAGE_CONTACT "${VELTRONA_DEB_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lokalny walidator plików JPK_KR_PD(1) / local JPK_KR_PD(1) validator")
  # The summary line comes first; Debian's control file takes the rest as lines of up to 80 characters.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sprawdza pliki JPK_KR_PD(1) ze schematem XSD Ministerstwa Finansów oraz\n"
    "kontroluje sumy kontrolne, salda i znaczniki PD i RPD; dane nie opuszczają\n"
    "komputera. Program terminalowy veltrona i okno veltrona-okno.\n"
    ".\n"
    "Checks JPK_KR_PD(1) accounting books against the Ministry of Finance XSD\n"
    "schema and audits control sums, balances and tax marks, offline: a terminal\n"
    "program (veltrona) and a desktop window (veltrona-okno).")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY veltrona)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
