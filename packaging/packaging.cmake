# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# How the station reaches a tournament PC: install rules for everything a
# desktop needs, and the Debian package that CPack builds from them
# (scripts/package.sh). The version and release date come from the top-level
# CMakeLists.txt only.
include(GNUInstallDirs)

set(STATION_APP_ID com.brindlecot.PrintStation)
set(STATION_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(STATION_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Installing (and so packaging) builds only what it installs, not every test
# and benchmark of the build folder.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# dpkg wants the changelog's date in RFC 2822 form; derive it from the one date.
execute_process(
  COMMAND env LC_ALL=C date -u -R -d "${STATION_RELEASE_DATE} 12:00:00"
  OUTPUT_VARIABLE STATION_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)

configure_file(${STATION_PACKAGING_DIR}/${STATION_APP_ID}.metainfo.xml.in
               ${STATION_PACKAGING_OUT}/${STATION_APP_ID}.metainfo.xml @ONLY)
configure_file(${STATION_PACKAGING_DIR}/print-station.1.in ${STATION_PACKAGING_OUT}/print-station.1 @ONLY)
configure_file(${STATION_PACKAGING_DIR}/changelog.in ${STATION_PACKAGING_OUT}/changelog @ONLY)

# Debian wants manual pages and changelogs compressed, reproducibly (-n).
add_custom_command(
  OUTPUT ${STATION_PACKAGING_OUT}/print-station.1.gz ${STATION_PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9nkf ${STATION_PACKAGING_OUT}/print-station.1 ${STATION_PACKAGING_OUT}/changelog
  DEPENDS ${STATION_PACKAGING_OUT}/print-station.1 ${STATION_PACKAGING_OUT}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(station_package_files ALL
  DEPENDS ${STATION_PACKAGING_OUT}/print-station.1.gz ${STATION_PACKAGING_OUT}/changelog.gz)

install(TARGETS print-station RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${STATION_PACKAGING_DIR}/${STATION_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${STATION_PACKAGING_DIR}/${STATION_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${STATION_PACKAGING_OUT}/${STATION_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${STATION_PACKAGING_OUT}/print-station.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${STATION_PACKAGING_DIR}/copyright ${STATION_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindlecot-print-station)
# The system-wide settings, where the station looks last; a conffile, so an
# organiser's edits survive an upgrade.
install(FILES ${STATION_PACKAGING_DIR}/station.env DESTINATION ${STATION_SYSTEM_SETTINGS_DIR})
file(WRITE ${STATION_PACKAGING_OUT}/conffiles "${STATION_SYSTEM_SETTINGS_DIR}/station.env\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlecot-print-station)
set(CPACK_PACKAGE_VENDOR Brindlecot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlecot <stations@brindlecot.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scorecard print station for Brindlecot darts tournaments")
set(CPACK_PACKAGE_DESCRIPTION
    "The Brindlecot Printing Tool signs in with a tournament's service account,
stays connected to the Brindlecot service and prints a 72 mm x 200 mm
scorecard on a local printer for every game the organisers send, without a
print dialog.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brindlecot.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the shared libraries do not say: the QML modules the window loads at
# run time; the CUPS client library comes from shlibdeps, the scheduler is
# recommended (a station may print to a CUPS server elsewhere). QtKeychain
# loads libsecret at run time to reach the keyring, so no shared library
# names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${STATION_PACKAGING_OUT}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
