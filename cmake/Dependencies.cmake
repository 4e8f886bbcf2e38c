# Every outside library the project links, found once here so folders only name targets.
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SHAPELIB REQUIRED IMPORTED_TARGET shapelib)
# The export's document writers: DOCX is our own WordprocessingML in a libzip archive.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

if(VELLUMARK_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
endif()
if(VELLUMARK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELLUMARK_BENCH)
  find_package(benchmark REQUIRED)
endif()

# SOCI ships neither a CMake config nor a pkg-config file here. Its static archives are linked
# (the shared ones hide type information the sanitizers need). The back ends are linked
# directly and registered through their factories, so nothing is loaded from a search path.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ODBC REQUIRED)
add_library(vellumark_soci INTERFACE)
foreach(part core sqlite3 postgresql odbc)
  find_library(SOCI_${part}_LIBRARY libsoci_${part}.a REQUIRED)
endforeach()
target_include_directories(vellumark_soci SYSTEM INTERFACE ${SOCI_INCLUDE_DIR} ${PostgreSQL_INCLUDE_DIRS})
target_link_libraries(vellumark_soci INTERFACE
  ${SOCI_sqlite3_LIBRARY} ${SOCI_postgresql_LIBRARY} ${SOCI_odbc_LIBRARY} ${SOCI_core_LIBRARY}
  SQLite::SQLite3 PostgreSQL::PostgreSQL ODBC::ODBC)
