# Finds Debian's libqqwing (package libqqwing-dev), which ships no CMake or pkg-config file.
#
# Defines QQWing_FOUND and the imported target QQWing::QQWing.

find_path(QQWing_INCLUDE_DIR qqwing.hpp)
find_library(QQWing_LIBRARY qqwing)
mark_as_advanced(QQWing_INCLUDE_DIR QQWing_LIBRARY)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QQWing REQUIRED_VARS QQWing_LIBRARY QQWing_INCLUDE_DIR)

if(QQWing_FOUND AND NOT TARGET QQWing::QQWing)
  add_library(QQWing::QQWing UNKNOWN IMPORTED)
  set_target_properties(QQWing::QQWing PROPERTIES
    IMPORTED_LOCATION "${QQWing_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QQWing_INCLUDE_DIR}")
endif()
