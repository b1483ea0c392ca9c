# Fails when the page's package carries another version than the project. Run with
# -DVERSION=... -DPAGE_DIR=...
file(READ ${PAGE_DIR}/package.json package)
string(JSON page_version ERROR_VARIABLE error GET "${package}" version)
if(error)
  message(FATAL_ERROR "ui/package.json: no version: ${error}")
endif()
if(NOT page_version STREQUAL VERSION)
  message(FATAL_ERROR "ui/package.json has version ${page_version}, the project ${VERSION}")
endif()
file(READ ${PAGE_DIR}/package-lock.json lock)
string(JSON lock_version ERROR_VARIABLE error GET "${lock}" version)
string(JSON root_version ERROR_VARIABLE root_error GET "${lock}" packages "" version)
if(error OR root_error OR NOT lock_version STREQUAL VERSION OR NOT root_version STREQUAL VERSION)
  message(FATAL_ERROR "ui/package-lock.json has version ${lock_version} (root package "
    "${root_version}), the project ${VERSION}: run npm install in ui/")
endif()
message(STATUS "page version: ${page_version}")
