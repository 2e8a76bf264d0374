# Where `cmake --install` puts the game, following the desktop's file-system conventions: programs in
# bin, the built resources in share/pyravel, the desktop entry, icons, AppStream metadata and the
# manual page where menus, software centres and man look for them.
include(GNUInstallDirs)

set(PYRAVEL_APP_ID com.vorn.pyravel)
set(PYRAVEL_INSTALL_RESOURCE_DIR ${CMAKE_INSTALL_DATADIR}/pyravel)
# The edge lengths of the desktop icon, drawn by the content pipeline (tools/assets).
set(PYRAVEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(PYRAVEL_DESKTOP_SOURCES ${PROJECT_SOURCE_DIR}/Resources/desktop)

install(FILES ${PYRAVEL_DESKTOP_SOURCES}/${PYRAVEL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PYRAVEL_DESKTOP_SOURCES}/${PYRAVEL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PYRAVEL_DESKTOP_SOURCES}/pyravel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
