# The browser build: the same engine and game with the browser back end, no SDL. Configured with
# emcmake by scripts/web; the desktop build never reads this file.

set(TR_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder of the page's static files")

# The host's /usr/include must not be seen (its C library headers break the build): a folder holding only
# nlohmann's headers stands in for it.
find_path(TR_NLOHMANN_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TR_NLOHMANN_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/deps)")
endif()
set(TR_NLOHMANN_ONLY ${CMAKE_BINARY_DIR}/nlohmann-only)
file(COPY ${TR_NLOHMANN_ROOT}/nlohmann DESTINATION ${TR_NLOHMANN_ONLY})

file(GLOB_RECURSE TR_WEB_SRC CONFIGURE_DEPENDS
  src/platform/*.cpp src/state/*.cpp src/room/*.cpp src/scenes/*.cpp src/ui/*.cpp src/services/*.cpp src/app/*.cpp)
list(FILTER TR_WEB_SRC EXCLUDE REGEX "/src/platform/sdl/")
list(FILTER TR_WEB_SRC EXCLUDE REGEX "/src/app/main\\.cpp$")

add_executable(tidyrooms ${TR_WEB_SRC})
set_target_properties(tidyrooms PROPERTIES OUTPUT_NAME tidyrooms SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TR_WEB_OUT})
target_include_directories(tidyrooms PRIVATE src src/platform/web/compat)
target_include_directories(tidyrooms SYSTEM PRIVATE ${TR_NLOHMANN_ONLY})
target_compile_definitions(tidyrooms PRIVATE TIDYROOMS_VERSION="${PROJECT_VERSION}")
target_compile_options(tidyrooms PRIVATE -fexceptions -Wall -Wextra -Wno-missing-field-initializers
  -Wno-deprecated-experimental-coroutine $<$<BOOL:${TIDYROOMS_WERROR}>:-Werror>)
set(TR_WEB_LIB ${CMAKE_SOURCE_DIR}/src/platform/web/tidyrooms.js)
target_link_options(tidyrooms PRIVATE -fexceptions
  --js-library ${TR_WEB_LIB}
  -sMODULARIZE=1 -sEXPORT_NAME=createTidyRooms
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tr_command,_tr_page_visibility,_tr_page_close
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sFILESYSTEM=1 -sFORCE_FILESYSTEM=1)
set_property(TARGET tidyrooms APPEND PROPERTY LINK_DEPENDS ${TR_WEB_LIB})
