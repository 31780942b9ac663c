# The source folders' libraries, shared by the desktop build (CMakeLists.txt) and the browser build
# (cmake/web.cmake), so the layer rule is the same compile fact in both.

add_library(tr_warnings INTERFACE)
target_compile_options(tr_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers $<$<BOOL:${TIDYROOMS_WERROR}>:-Werror>)

# Links the headers of src/<folder> into an include root.
function(tr_link_headers root folder)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(h ${hdrs})
    get_filename_component(n ${h} NAME)
    file(CREATE_LINK ${h} ${root}/${folder}/${n} SYMBOLIC)
  endforeach()
endfunction()

# One library per source folder, in layers (docs/architecture.md). A folder's headers are reachable only
# through its own include root, a tree of links in the build folder that a library gets from itself and from
# the layers it links; so an include of a folder above fails to compile, and the folder graph stays a line.
function(tr_layer target folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  if(ARGV2 STREQUAL "EXCLUDE")
    list(FILTER srcs EXCLUDE REGEX "${ARGV3}")
    list(REMOVE_AT ARGN 0 1)
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  tr_link_headers(${root} ${folder})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARGN} PRIVATE tr_warnings)
endfunction()

# The game, bottom to top, on the engine library tr_platform.
macro(tr_game_layers)
  tr_layer(tr_state state tr_platform)
  tr_layer(tr_services services tr_state)
  tr_layer(tr_ui ui tr_services)
  tr_layer(tr_room_content room/content tr_ui)
  tr_layer(tr_room_play room/play tr_room_content)
  tr_layer(tr_scenes scenes tr_room_play)
  add_library(tr_game INTERFACE)
  target_link_libraries(tr_game INTERFACE tr_scenes)
endmacro()
