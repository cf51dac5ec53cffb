# The page of the browser build, put together in SW_WEB_SITE: sitework.js, .wasm and .data
# (the assets and the interface font, packed), index.html, the manifest, the icons and the
# service worker stamped with the hash of this build's files.
set(sw_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
file(GLOB_RECURSE sw_asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_target_properties(sitework PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${SW_WEB_SITE}
    SUFFIX ".js"
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/pre.js;${sw_asset_files}")
target_link_options(sitework PRIVATE
    -O3
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
    -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
    -lidbfs.js -lopenal -sEXPORTED_RUNTIME_METHODS=ccall
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${sw_font}@${sw_font}")

add_custom_command(TARGET sitework POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSITE=${SW_WEB_SITE} -DSOURCE=${PROJECT_SOURCE_DIR}/web
            -P ${PROJECT_SOURCE_DIR}/web/StampPage.cmake
    COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/web/make-icons.py ${SW_WEB_SITE}/icons
    VERBATIM)
