# Copies the page files into SITE and stamps the service worker with the hash of the game's
# files, so that each build has a cache of its own.
foreach(f index.html manifest.webmanifest)
    configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
endforeach()
set(ids "")
foreach(f index.html sitework.js sitework.wasm sitework.data)
    file(SHA256 ${SITE}/${f} h)
    string(APPEND ids ${h})
endforeach()
string(SHA256 SW_BUILD_ID "${ids}")
string(SUBSTRING ${SW_BUILD_ID} 0 16 SW_BUILD_ID)
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
