# Where `cmake --install` puts the programs and their files.
#
# ZNT_SYSTEM_INSTALL OFF (the default): a portable program folder. zNT, zntcli, the
# delivered table, the README and the licence all go straight into the install prefix,
# which then works exactly like the build's bin/ folder.
# ZNT_SYSTEM_INSTALL ON: the layout of a Debian system (prefix /usr): the programs in bin/,
# the delivered table in share/znt/, a desktop entry, icons, AppStream metadata and manual
# pages. The programs tell the two layouts apart by themselves when they start (an
# installed program's folder holds no table and its install prefix holds the delivered
# one), so one build serves both and the option only chooses where files go.
#
# A new installed file joins the rules in ZntInstall.cmake with one of these folders; a
# module that the programs load goes to ZNT_INSTALL_MODULEDIR, which their run path names.
include(GNUInstallDirs)
option(ZNT_SYSTEM_INSTALL "Install in the layout of a system (/usr/bin, /usr/share/znt)" OFF)

# The delivered table's folder as an installed program finds it from its own folder.
file(RELATIVE_PATH ZNT_DELIVERED_DATA_FROM_PROGRAM
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/znt)

if(ZNT_SYSTEM_INSTALL)
  set(ZNT_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(ZNT_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/znt)
  set(ZNT_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/znt)
  # zntcli looks for its modules in ../lib/znt beside itself (not the multiarch folder).
  set(ZNT_INSTALL_MODULEDIR lib/znt)
else()
  set(ZNT_INSTALL_BINDIR .)
  set(ZNT_INSTALL_DATADIR .)
  set(ZNT_INSTALL_DOCDIR .)
  set(ZNT_INSTALL_MODULEDIR .)
endif()
file(RELATIVE_PATH ZNT_MODULES_FROM_PROGRAM
     ${CMAKE_INSTALL_PREFIX}/${ZNT_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ZNT_INSTALL_MODULEDIR})
