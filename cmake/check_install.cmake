# Installs into a fresh prefix and checks that every desktop file landed where the desktop
# looks for it. Run with -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected
  bin/velmoria
  share/applications/com.orrinvale.velmoria.desktop
  share/icons/hicolor/32x32/apps/com.orrinvale.velmoria.png
  share/icons/hicolor/128x128/apps/com.orrinvale.velmoria.png
  share/icons/hicolor/256x256/apps/com.orrinvale.velmoria.png
  share/icons/hicolor/512x512/apps/com.orrinvale.velmoria.png
  share/icons/hicolor/scalable/apps/com.orrinvale.velmoria.svg)
foreach(path IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/com.orrinvale.velmoria.desktop entry)
if(NOT entry MATCHES "MimeType=x-scheme-handler/velmoria;")
  message(FATAL_ERROR "the desktop entry does not claim the velmoria scheme")
endif()
message(STATUS "install layout: 1 passed, 0 failed")
