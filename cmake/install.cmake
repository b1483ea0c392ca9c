# Desktop integration: the program, its launcher entry (also the handler of the velmoria URL
# scheme) and the icons in the hicolor theme.
include(GNUInstallDirs)
install(TARGETS velmoria RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VELMORIA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/icons/32x32.png
  DESTINATION ${hicolor}/32x32/apps RENAME ${VELMORIA_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/icons/128x128.png
  DESTINATION ${hicolor}/128x128/apps RENAME ${VELMORIA_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/icons/128x128@2x.png
  DESTINATION ${hicolor}/256x256/apps RENAME ${VELMORIA_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/icons/favicon-512.png
  DESTINATION ${hicolor}/512x512/apps RENAME ${VELMORIA_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/icons/icon.svg
  DESTINATION ${hicolor}/scalable/apps RENAME ${VELMORIA_APP_ID}.svg)
