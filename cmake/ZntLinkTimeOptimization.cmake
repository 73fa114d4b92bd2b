# Link-time optimisation for the optimised native builds (Release, RelWithDebInfo): the
# table engine's small functions are inlined across files, which a calculation over many
# records feels. Not for cross builds (the Windows build stays as it is) nor sanitizer
# builds; ZNT_LTO=OFF turns it off.
option(ZNT_LTO "Link-time optimisation for native Release and RelWithDebInfo builds" ON)
if(ZNT_LTO AND NOT CMAKE_CROSSCOMPILING AND NOT ZNT_SANITIZE)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT znt_ipo_supported OUTPUT znt_ipo_output LANGUAGES CXX)
  if(znt_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
  else()
    message(STATUS "Link-time optimisation is not available: ${znt_ipo_output}")
  endif()
endif()
