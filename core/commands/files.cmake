# The file commands use GIO to reach the desktop (file manager, default applications) and the
# application's identity header.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(morfanto_core PUBLIC PkgConfig::GIO)
target_include_directories(morfanto_core PRIVATE ${PROJECT_SOURCE_DIR})
