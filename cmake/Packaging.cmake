# Installation into the usual XDG places and the Debian package.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The service of tavrin-serve (started by hand: systemctl enable --now tavrin-serve).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrin-serve.service
        DESTINATION lib/systemd/system)

set(CPACK_PACKAGE_NAME "tavrin")
set(CPACK_PACKAGE_VENDOR "Tavrin")
set(CPACK_PACKAGE_CONTACT "Tavrin developers <dev@tavrin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Staff whereabouts timetable for a small office")
set(CPACK_PACKAGE_DESCRIPTION "Records where every member of staff is, morning and afternoon, for every working day; shows anyone's days in a grid and writes reports. Several desks share one data folder in turn. Includes tavrin-cli to check, dump and restore a data folder, and to publish who is where as text, JSON, CSV and iCalendar files, and tavrin-serve, which shows the day's board, the working week and calendar feeds to browsers and calendar programs.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins are loaded at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
