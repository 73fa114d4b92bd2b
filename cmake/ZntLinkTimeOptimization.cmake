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
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Code is compiled again at the link: its warnings count there too. GCC 12 sees an
      # impossible SIZE_MAX allocation in Qt's QHash::detach once it is inlined across files
      # (the window's grid): that one false warning is left out at the link only.
      add_link_options($<$<CONFIG:Release,RelWithDebInfo>:-Wno-alloc-size-larger-than>)
      if(ZNT_WERROR)
        add_link_options($<$<CONFIG:Release,RelWithDebInfo>:-Werror>)
      endif()
    endif()
  else()
    message(STATUS "Link-time optimisation is not available: ${znt_ipo_output}")
  endif()
endif()
