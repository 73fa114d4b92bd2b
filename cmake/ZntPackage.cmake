# `cpack -G DEB` in a build configured with -DZNT_SYSTEM_INSTALL=ON and
# -DCMAKE_INSTALL_PREFIX=/usr makes the Debian package znt (scripts/package-deb.sh does it
# all and checks the result). Its run-time dependencies come from dpkg-shlibdeps.
if(NOT ZNT_SYSTEM_INSTALL)
  return()
endif()

set(generated ${CMAKE_BINARY_DIR}/generated)
# The package's own documents: the copyright file and a compressed changelog (named as a
# native package's).
# The licence's name, then its text as the copyright format wants it: each line indented,
# an empty line as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
# The copyright format's own short name for GPL-3.0-or-later; the text refers to Debian's
# copy of the licence, /usr/share/common-licenses/GPL-3, as Debian's policy asks.
set(ZNT_COPYRIGHT_LICENSE "GPL-3+\n ${licence_text}")
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/copyright.in ${generated}/copyright @ONLY)
string(TIMESTAMP ZNT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND sh -c "gzip -9n -c '${generated}/changelog' > '${generated}/changelog.gz'"
  DEPENDS ${generated}/changelog VERBATIM)
add_custom_target(znt_package_documents ALL DEPENDS ${generated}/changelog.gz)
install(FILES ${generated}/copyright ${generated}/changelog.gz
        DESTINATION ${ZNT_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME znt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zNT developers <znt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "processing of spinner flowmeter readings")
# CPack puts the summary first: the description is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zNT keeps the points of a spinner flowmeter, run through a well at several
tool speeds, in one dBASE table; it fits a straight line through them by least
squares, rejects the outliers, fits again and reports the velocity of the fluid
flow, with a graph and an exported report. zntcli runs the same commands
without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.example.org/znt")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The offscreen and X platform plugins that the window and zntcli load at run time are not
# seen by dpkg-shlibdeps; the fonts are what the graph's texts are measured with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Files 0644 and folders 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
