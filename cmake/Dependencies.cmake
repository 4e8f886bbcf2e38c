# Every outside library the project links, found once here so folders only name targets.
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SHAPELIB REQUIRED IMPORTED_TARGET shapelib)

if(VELLUMARK_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
endif()
if(VELLUMARK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELLUMARK_BENCH)
  find_package(benchmark REQUIRED)
endif()
