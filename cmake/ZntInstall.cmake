# Install rules: `cmake --install BUILD --prefix FOLDER` makes a portable program folder;
# with -DZNT_SYSTEM_INSTALL=ON and the prefix /usr, a system install (see
# ZntInstallDirs.cmake). The folders come from ZntInstallDirs.cmake: a new program, module
# or file is one more install() line with one of them.
set(ZNT_APP_ID org.example.znt)  # the desktop entry's and the AppStream component's name

# A shared module of the programs: install(TARGETS m LIBRARY DESTINATION
# ${ZNT_INSTALL_MODULEDIR}), and, when the programs link it, set their INSTALL_RPATH to
# "$ORIGIN/${ZNT_MODULES_FROM_PROGRAM}" (a dlopen'ed one is found the same way from
# QCoreApplication::applicationDirPath()).
install(TARGETS zNT zntcli RUNTIME DESTINATION ${ZNT_INSTALL_BINDIR})
# zntcli's modules: the drawing commands and the locale's texts, loaded on demand.
install(TARGETS zntcli-drawing zntcli-locale LIBRARY DESTINATION ${ZNT_INSTALL_MODULEDIR}
        RUNTIME DESTINATION ${ZNT_INSTALL_MODULEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/zNT.DBF DESTINATION ${ZNT_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${ZNT_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${ZNT_INSTALL_DOCDIR})
else()
  message(STATUS "No LICENSE file: none is installed")
endif()

if(ZNT_SYSTEM_INSTALL)
  set(desktop ${CMAKE_SOURCE_DIR}/data/desktop)
  set(generated ${CMAKE_BINARY_DIR}/generated)
  string(TIMESTAMP ZNT_RELEASE_DATE "%Y-%m-%d" UTC)
  configure_file(${desktop}/${ZNT_APP_ID}.metainfo.xml.in ${generated}/${ZNT_APP_ID}.metainfo.xml
                 @ONLY)
  # Manual pages go compressed, without a time stamp in the gzip header.
  set(manual_pages)
  foreach(page zNT.1 zntcli.1)
    configure_file(${desktop}/${page}.in ${generated}/${page} @ONLY)
    add_custom_command(OUTPUT ${generated}/${page}.gz
      COMMAND sh -c "gzip -9n -c '${generated}/${page}' > '${generated}/${page}.gz'"
      DEPENDS ${generated}/${page} VERBATIM)
    list(APPEND manual_pages ${generated}/${page}.gz)
  endforeach()
  add_custom_target(znt_manual_pages ALL DEPENDS ${manual_pages})
  install(FILES ${desktop}/${ZNT_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${generated}/${ZNT_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${desktop}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${ZNT_APP_ID}.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${desktop}/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZNT_APP_ID}.png)
  endforeach()
  install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
