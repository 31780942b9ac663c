# The grown-ups' texts: po/LANG.po compiled into the catalogues the game reads at run time,
# locale/LANG/LC_MESSAGES/tidyrooms.mo in the build tree and share/locale when installed.
find_program(MSGFMT msgfmt)
if(NOT MSGFMT)
  message(FATAL_ERROR "msgfmt not found: install gettext (scripts/deps)")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS TR_LANGUAGES REGEX "^[A-Za-z_]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/LINGUAS)
set(TR_PO_FILES)
set(TR_MO_FILES)
foreach(lang ${TR_LANGUAGES})
  set(po ${CMAKE_SOURCE_DIR}/po/${lang}.po)
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/tidyrooms.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} texts")
  list(APPEND TR_PO_FILES ${po})
  list(APPEND TR_MO_FILES ${mo})
endforeach()
add_custom_target(translations ALL DEPENDS ${TR_MO_FILES})
