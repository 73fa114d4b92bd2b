# znt_version: an interface target whose generated header gives the programs the version of
# project() and the licence.
# The SPDX identifier of the licence in LICENSE (a plain variable: no build may differ).
set(ZNT_LICENSE "GPL-3.0-or-later")
configure_file(${CMAKE_CURRENT_LIST_DIR}/znt_version.h.in
               ${CMAKE_BINARY_DIR}/generated/znt_version.h @ONLY)
add_library(znt_version INTERFACE)
target_include_directories(znt_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
