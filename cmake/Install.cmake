# Install rules and the Debian package. The installed program finds its data at ../share/tidyrooms
# beside itself, so the tree works from any prefix and from an unpacked package.
include(GNUInstallDirs)

set(TIDYROOMS_APP_ID "com.tallowick.tidyrooms")
set(TIDYROOMS_HOMEPAGE "https://www.tallowick.com/tidyrooms" CACHE STRING "The game's web page, for the AppStream data")
set(TIDYROOMS_SCREENSHOT_URL "${TIDYROOMS_HOMEPAGE}/screenshots" CACHE STRING "Where the published screenshots live")
# The release's date, fixed so that two builds of one release give the same files.
set(TIDYROOMS_RELEASE_DATE "2026-12-24")

# Debian keeps games in /usr/games; the package sets this to "games", a plain install keeps bin/.
set(TIDYROOMS_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the program is installed, under the prefix")
install(TARGETS tidyrooms RUNTIME DESTINATION ${TIDYROOMS_INSTALL_BINDIR})
# The sounds travel as Ogg Opus (an eighth of the WAV's size), encoded here from the WAVs in assets/sounds,
# which stay the source; the game plays the .ogg beside where the .wav would be. A fixed stream serial keeps
# two builds' files the same. Without opusenc the WAVs are installed instead and still play.
find_program(TR_OPUSENC opusenc)
file(GLOB TR_SOUND_WAVS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.wav)
if(TR_OPUSENC)
  set(TR_SOUND_OGGS)
  foreach(wav ${TR_SOUND_WAVS})
    get_filename_component(name ${wav} NAME_WE)
    set(ogg ${CMAKE_BINARY_DIR}/sounds-ogg/${name}.ogg)
    add_custom_command(OUTPUT ${ogg}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sounds-ogg
      COMMAND ${TR_OPUSENC} --quiet --bitrate 48 --serial 1 ${wav} ${ogg}
      DEPENDS ${wav} VERBATIM)
    list(APPEND TR_SOUND_OGGS ${ogg})
  endforeach()
  add_custom_target(sounds_ogg ALL DEPENDS ${TR_SOUND_OGGS})
  install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tidyrooms
          PATTERN "*.md" EXCLUDE PATTERN "*.wav" EXCLUDE)
  install(FILES ${TR_SOUND_OGGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/tidyrooms/sounds)
else()
  message(STATUS "opusenc not found (Debian: opus-tools): the installed game carries its sounds as WAV")
  install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tidyrooms
          PATTERN "*.md" EXCLUDE)
endif()

# The desktop entry and the AppStream data carry the translations of po/ (msgfmt reads po/LINGUAS).
set(desktop ${CMAKE_BINARY_DIR}/${TIDYROOMS_APP_ID}.desktop)
add_custom_command(OUTPUT ${desktop}
  COMMAND ${MSGFMT} --desktop --template=${CMAKE_SOURCE_DIR}/data/${TIDYROOMS_APP_ID}.desktop.in
          -d ${CMAKE_SOURCE_DIR}/po -o ${desktop}
  DEPENDS data/${TIDYROOMS_APP_ID}.desktop.in ${TR_PO_FILES} po/LINGUAS
  COMMENT "Translating the desktop entry")
install(FILES ${desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# msgfmt finds the AppStream rules by the file's name, which must end in .metainfo.xml.
configure_file(data/${TIDYROOMS_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/untranslated/${TIDYROOMS_APP_ID}.metainfo.xml @ONLY)
set(metainfo ${CMAKE_BINARY_DIR}/${TIDYROOMS_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${metainfo}
  COMMAND ${MSGFMT} --xml --template=${CMAKE_BINARY_DIR}/untranslated/${TIDYROOMS_APP_ID}.metainfo.xml
          -d ${CMAKE_SOURCE_DIR}/po -o ${metainfo}
  DEPENDS ${CMAKE_BINARY_DIR}/untranslated/${TIDYROOMS_APP_ID}.metainfo.xml ${TR_PO_FILES} po/LINGUAS
  COMMENT "Translating the AppStream data")
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(mo ${TR_MO_FILES})
  get_filename_component(dir ${mo} DIRECTORY)
  get_filename_component(dir ${dir} DIRECTORY)
  get_filename_component(lang ${dir} NAME)
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()

# Icons: the scalable original and the usual PNG sizes, rasterised by the game's own SVG renderer.
install(FILES assets/art/app/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TIDYROOMS_APP_ID}.svg)
add_executable(icongen tools/icongen.cpp)
target_link_libraries(icongen PRIVATE PkgConfig::SDL2 tr_warnings)
set(TIDYROOMS_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_pngs)
foreach(px ${TIDYROOMS_ICON_SIZES})
  list(APPEND icon_pngs ${icon_dir}/${px}x${px}.png)
  install(FILES ${icon_dir}/${px}x${px}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps
          RENAME ${TIDYROOMS_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND icongen ${CMAKE_SOURCE_DIR}/assets/art/app/icon.svg ${icon_dir} ${TIDYROOMS_ICON_SIZES}
  DEPENDS icongen ${CMAKE_SOURCE_DIR}/assets/art/app/icon.svg
  COMMENT "Rasterising the icon")

# The manual page, compressed without a time stamp so the package is reproducible.
find_program(GZIP gzip REQUIRED)
configure_file(docs/tidyrooms.6 ${CMAKE_BINARY_DIR}/man/tidyrooms.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/tidyrooms.6.gz
  COMMAND ${GZIP} -9nf -k ${CMAKE_BINARY_DIR}/man/tidyrooms.6
  DEPENDS ${CMAKE_BINARY_DIR}/man/tidyrooms.6)
install(FILES ${CMAKE_BINARY_DIR}/man/tidyrooms.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian's changelog and copyright, where its tools look for them.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)
install(FILES data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(install_data ALL DEPENDS ${icon_pngs} ${CMAKE_BINARY_DIR}/man/tidyrooms.6.gz
                  ${CMAKE_BINARY_DIR}/doc/changelog.gz ${desktop} ${metainfo})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidyrooms)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tallowick")
set(CPACK_PACKAGE_CONTACT "Tidy Rooms maintainers <maintainers@tallowick.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "room-tidying game for young children")
set(CPACK_PACKAGE_DESCRIPTION "A touch-screen game for young children: pick a room on the map and tidy it
before the clock runs out. Wipe cobwebs, dirt and stains with the duster, brush
or sponge, throw trash in the bin, carry things to their places, straighten
pictures and tap things into their tidy look. Eight rooms, hints, a guided
tour and daily rewards; no reading needed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TIDYROOMS_HOMEPAGE})
# Libraries come from the shared-library scan; the fonts are data the scan cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-andika")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
