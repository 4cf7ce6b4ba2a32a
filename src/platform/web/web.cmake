# The browser build (emcmake cmake): the same core with the web back end, and the page laid
# out in MIRETHUL_WEB_OUT by scripts/web-package. Included from the top CMakeLists.txt.

set(MIRETHUL_JSON_HEADERS "/usr/include/nlohmann" CACHE PATH "nlohmann-json's header folder")
set(MIRETHUL_FONT_SOURCE "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf"
    CACHE FILEPATH "TrueType font the page's subset is made from")
set(MIRETHUL_WEB_OUT "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Where the page is laid out")

# em++ must not search /usr/include (glibc's headers would come in), so the json headers get
# a folder of their own.
set(MIRETHUL_JSON_INCLUDE ${PROJECT_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${MIRETHUL_JSON_INCLUDE})
file(CREATE_LINK ${MIRETHUL_JSON_HEADERS} ${MIRETHUL_JSON_INCLUDE}/nlohmann SYMBOLIC)
# stb_vorbis (Debian's libstb-dev) the same way, for the page's own Ogg decoder.
set(MIRETHUL_STB_HEADERS "/usr/include/stb" CACHE PATH "libstb-dev's header folder")
set(MIRETHUL_STB_INCLUDE ${PROJECT_BINARY_DIR}/stb-include)
file(MAKE_DIRECTORY ${MIRETHUL_STB_INCLUDE})
file(CREATE_LINK ${MIRETHUL_STB_HEADERS} ${MIRETHUL_STB_INCLUDE}/stb SYMBOLIC)

file(GLOB_RECURSE MIRETHUL_CORE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(FILTER MIRETHUL_CORE_SOURCES EXCLUDE REGEX "/src/platform/(sdl|web)/|/src/(web_)?main\\.cpp$")
add_library(mirethul_core STATIC ${MIRETHUL_CORE_SOURCES})
target_include_directories(mirethul_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_include_directories(mirethul_core SYSTEM PUBLIC ${MIRETHUL_JSON_INCLUDE})
target_compile_definitions(mirethul_core PUBLIC MIRETHUL_VERSION="${PROJECT_VERSION}")

file(GLOB MIRETHUL_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/*.cpp)
set(MIRETHUL_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/web_library.js)
# The parchment's painter comes from the asset maker: the page paints it instead of fetching it.
add_executable(mirethul ${PROJECT_SOURCE_DIR}/src/web_main.cpp ${MIRETHUL_WEB_SOURCES}
               ${PROJECT_SOURCE_DIR}/tools/parchment.cpp)
target_include_directories(mirethul PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_include_directories(mirethul SYSTEM PRIVATE ${MIRETHUL_STB_INCLUDE})
# The decoder runs once a track, on few browsers: small beats fast there.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/web/web_ogg.cpp PROPERTIES
    COMPILE_OPTIONS "-Oz"
    COMPILE_DEFINITIONS "STB_VORBIS_NO_PUSHDATA_API;STB_VORBIS_NO_STDIO")
target_link_libraries(mirethul PRIVATE mirethul_core)
set_target_properties(mirethul PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${MIRETHUL_WEB_OUT}
    LINK_DEPENDS ${MIRETHUL_WEB_LIBRARY})
target_link_options(mirethul PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_FUNCTIONS=_main
    -sEXPORTED_RUNTIME_METHODS=ccall
    --js-library ${MIRETHUL_WEB_LIBRARY})

# The page around it: html, scripts, manifest, icons, service worker, assets, font subset.
# The script runs on Debian's python3, where fonttools lives.
add_custom_target(web_page ALL
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-package
            --source ${PROJECT_SOURCE_DIR} --out ${MIRETHUL_WEB_OUT}
            --font ${MIRETHUL_FONT_SOURCE}
    COMMENT "Laying out the page in ${MIRETHUL_WEB_OUT}"
    VERBATIM)
add_dependencies(web_page mirethul)
