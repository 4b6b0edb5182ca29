# make deb: the game as a Debian package (CPack), laid out as Debian lays out a game: the program in
# /usr/games, its data and font in /usr/share/tumbleron (found from the program's own folder, so the
# package works unpacked under any root), a menu entry, icons, AppStream metadata and a man page.
# The generated files (icons, man page) are made by the target tumbleron_package_files, which make deb
# builds before CPack; a plain build does not draw them.
set(PACKAGE_ID com.kestrovgames.tumbleron)
set(PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
set(PACKAGE_ICON_SIZES 48 64 128 256 512)
set(PACKAGE_FONT /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf)

set(package_icons)
foreach(size ${PACKAGE_ICON_SIZES})
  list(APPEND package_icons ${PACKAGE_FILES}/icons/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${package_icons}
  COMMAND tumbleron_icons ${PACKAGE_FILES}/icons
  DEPENDS tumbleron_icons ${CMAKE_SOURCE_DIR}/assets/levels.json
  COMMENT "Drawing the icons"
  VERBATIM)
# The man page is the program's own --help, so the two never disagree.
add_custom_command(OUTPUT ${PACKAGE_FILES}/tumbleron.6.gz
  COMMAND help2man --locale=C.UTF-8 --no-info --section=6 --version-string=${PROJECT_VERSION}
          "--name=a one-finger arcade runner" --include=${CMAKE_SOURCE_DIR}/packaging/tumbleron.h2m
          --output=${PACKAGE_FILES}/tumbleron.6 $<TARGET_FILE:tumbleron>
  COMMAND gzip -9 -n -f ${PACKAGE_FILES}/tumbleron.6
  DEPENDS tumbleron ${CMAKE_SOURCE_DIR}/packaging/tumbleron.h2m
  COMMENT "Writing the man page from --help"
  VERBATIM)
configure_file(packaging/${PACKAGE_ID}.metainfo.xml ${PACKAGE_FILES}/${PACKAGE_ID}.metainfo.xml @ONLY)
add_custom_target(tumbleron_package_files DEPENDS ${package_icons} ${PACKAGE_FILES}/tumbleron.6.gz)

# Installing builds only what it installs (make deb builds it first), not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS tumbleron RUNTIME DESTINATION games)
install(DIRECTORY assets/ DESTINATION share/tumbleron/assets)
install(FILES ${PACKAGE_FONT} DESTINATION share/tumbleron/fonts)
install(FILES packaging/${PACKAGE_ID}.desktop DESTINATION share/applications)
install(FILES ${PACKAGE_FILES}/${PACKAGE_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PACKAGE_FILES}/tumbleron.6.gz DESTINATION share/man/man6)
foreach(size ${PACKAGE_ICON_SIZES})
  install(FILES ${PACKAGE_FILES}/icons/icon-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${PACKAGE_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbleron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tumbleron developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger arcade runner")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "one-finger arcade runner
 A ball rolls along a three-lane track of tiles laid ahead of it and taken away
 behind it. A sideways drag changes lane, a drag up jumps the gaps; the finishing
 wall passes the level and the next one starts by itself.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# tumbleron_<version>_<arch>.deb, with the libraries it links found by dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
