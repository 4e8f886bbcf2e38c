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

# SOCI ships neither a CMake config nor a pkg-config file here. The programs link its static
# core and SQLite back end (the shared core hides type information the sanitizers need).
# PostgreSQL's and ODBC's back ends, with their client libraries, are modules loaded the first
# time a database on them is opened (core/catalog/backends); the static back ends cannot go
# into a module, so the modules link the shared ones. Every program takes the static core whole
# and shows its symbols, which then come before the shared core's: the modules use the
# program's copy, and an error they throw is the type the program catches.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ODBC REQUIRED)
foreach(part core sqlite3)
  find_library(SOCI_${part}_LIBRARY libsoci_${part}.a REQUIRED)
endforeach()
foreach(part postgresql odbc)
  find_library(SOCI_${part}_SHARED_LIBRARY libsoci_${part}.so REQUIRED)
endforeach()
add_library(vellumark_soci INTERFACE)
target_include_directories(vellumark_soci SYSTEM INTERFACE ${SOCI_INCLUDE_DIR})
# Whole and shown only in programs: a module that links a library using SOCI takes what it uses.
set(program "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>")
target_link_libraries(vellumark_soci INTERFACE ${SOCI_sqlite3_LIBRARY}
  "$<IF:${program},$<LINK_LIBRARY:WHOLE_ARCHIVE,${SOCI_core_LIBRARY}>,${SOCI_core_LIBRARY}>"
  SQLite::SQLite3 ${CMAKE_DL_LIBS})
target_link_options(vellumark_soci INTERFACE
  "$<${program}:LINKER:--dynamic-list=${CMAKE_CURRENT_LIST_DIR}/soci_core.dynamic-list>")
# A back end for its module.
add_library(vellumark_soci_postgresql INTERFACE)
target_include_directories(vellumark_soci_postgresql SYSTEM INTERFACE ${SOCI_INCLUDE_DIR}
  ${PostgreSQL_INCLUDE_DIRS})
target_link_libraries(vellumark_soci_postgresql INTERFACE ${SOCI_postgresql_SHARED_LIBRARY}
  PostgreSQL::PostgreSQL)
add_library(vellumark_soci_odbc INTERFACE)
target_include_directories(vellumark_soci_odbc SYSTEM INTERFACE ${SOCI_INCLUDE_DIR})
target_link_libraries(vellumark_soci_odbc INTERFACE ${SOCI_odbc_SHARED_LIBRARY} ODBC::ODBC)
