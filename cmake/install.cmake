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

  install(FILES "${CMAKE_SOURCE_DIR}/docs/veltrona.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/veltrona.bash-completion"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME veltrona)
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/veltrona-okno.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${CMAKE_SOURCE_DIR}/assets/mirvano-znak.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps" RENAME veltrona.png)
endif()
