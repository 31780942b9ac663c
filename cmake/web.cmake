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

# The same folder libraries and include roots as the desktop (cmake/Layers.cmake), so an include of a folder
# above fails here too. The browser back end tr_web takes the SDL one's place: beside the game, above the
# engine core, linked by app only; its root also holds platform/sdl's headers, whose functions it answers
# (NoSdl.cpp) for the driver.
# The program is most of what the first screen waits for: optimised across the whole program at link time
# for speed (-O2 is a fifth faster per frame than -Oz on a slow tablet and 3 % bigger), and exceptions (the game throws and catches in places) as WebAssembly's own instead
# of emulated through calls out to JavaScript, which cost a fifth of the code (browsers from 2022 on).
add_compile_options(-fwasm-exceptions -O2 -flto -Wno-deprecated-experimental-coroutine)
tr_layer(tr_platform platform)
target_include_directories(tr_platform PUBLIC ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
target_include_directories(tr_platform SYSTEM PUBLIC ${TR_NLOHMANN_ONLY})
tr_layer(tr_web platform/web tr_platform)
tr_link_headers(${CMAKE_BINARY_DIR}/layers/tr_web platform/sdl)
tr_game_layers()
tr_layer(tr_app app EXCLUDE "main\\.cpp$" tr_game tr_web)
target_compile_definitions(tr_app PRIVATE TIDYROOMS_VERSION="${PROJECT_VERSION}")

add_executable(tidyrooms src/app/web/WebMain.cpp)
set_target_properties(tidyrooms PROPERTIES OUTPUT_NAME tidyrooms SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TR_WEB_OUT})
target_link_libraries(tidyrooms PRIVATE tr_app tr_warnings)
target_compile_definitions(tidyrooms PRIVATE TIDYROOMS_VERSION="${PROJECT_VERSION}")
set(TR_WEB_LIB ${CMAKE_SOURCE_DIR}/src/platform/web/tidyrooms.js ${CMAKE_SOURCE_DIR}/src/platform/web/glpaint.js)
target_link_options(tidyrooms PRIVATE -fwasm-exceptions -O2 -flto
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/tidyrooms.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/glpaint.js"
  -sMODULARIZE=1 -sEXPORT_NAME=createTidyRooms
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tr_command,_tr_page_visibility,_tr_page_close
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sFILESYSTEM=1 -sFORCE_FILESYSTEM=1)
set_property(TARGET tidyrooms APPEND PROPERTY LINK_DEPENDS ${TR_WEB_LIB})
