# ccache only hits on precompiled headers with these sloppiness settings.
find_program(VORLEN_CCACHE ccache)
if(VORLEN_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      # Paths relative to the checkout, so a fresh clone elsewhere still hits the cache.
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      ${VORLEN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
