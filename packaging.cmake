# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
#
# Installing Ostrevi as a desktop program, and its Debian package.
include(GNUInstallDirs)

set(OSTREVI_HOMEPAGE "https://ostrevi.org/" CACHE STRING "Where the project lives, with a trailing slash")
set(OSTREVI_RELEASE_DATE 2026-12-16)
# The icon's PNGs (rendered with the program, at every size the themes take) go into the
# hicolor theme.
foreach(size IN LISTS OSTREVI_ICON_SIZES)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${OSTREVI_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(data/${OSTREVI_APP_ID}.metainfo.xml.in ${OSTREVI_APP_ID}.metainfo.xml @ONLY)
set(OSTREVI_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${OSTREVI_APP_ID}.metainfo.xml)
set(OSTREVI_DESKTOP ${CMAKE_CURRENT_SOURCE_DIR}/data/${OSTREVI_APP_ID}.desktop)

# Debian wants its documentation compressed, reproducibly.
find_program(GZIP gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/ostrevi.1.gz)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/data/ostrevi.1 > ${man_page}
  DEPENDS data/ostrevi.1 VERBATIM)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS data/changelog VERBATIM)
# Built with everything else: the program itself needs only some of the icon's sizes.
add_custom_target(ostrevi_data ALL DEPENDS ${theme_pngs} ${man_page} ${changelog})

install(TARGETS ostrevi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${OSTREVI_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${OSTREVI_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Named after the package, as Debian wants it, not after the project.
install(FILES data/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrevi)

set(CPACK_PACKAGE_NAME ostrevi)
set(CPACK_PACKAGE_VENDOR "The Ostrevi developers")
set(CPACK_PACKAGE_CONTACT "The Ostrevi developers <developers@ostrevi.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "work timer that tells you to take a break")
set(CPACK_PACKAGE_DESCRIPTION "Ostrevi shows how long you have been working and, when the work period
reaches the interval you set, reminds you to get up and take a break. While
you keep working the next reminder comes ten minutes after the one before,
if you have dismissed that one by then.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OSTREVI_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the binary links: every text is Chinese, so a CJK font, and Qt's
# platform plugins, without which no window opens. Qt's own texts in Chinese (13 MB) are worth
# having but not needed: without them its buttons and menus are in English. So is the
# reminder's sound, whose library is opened at run time: without it, the reminder is silent.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, libcanberra0, libcanberra-pulse, sound-theme-freedesktop")
include(CPack)
