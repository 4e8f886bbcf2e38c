# What pulls in heavy libraries (Qt for drawing, the database clients, libcurl) is a module the
# programs load the first time they need it, so a command that needs none of them starts with
# the core's libraries alone. Modules sit in one folder at the same place relative to the
# programs in the build tree (bin/, tests/, fuzz/) and once installed (bin/); the loader in
# core/common finds them there.
include(GNUInstallDirs)
file(RELATIVE_PATH VELLUMARK_MODULE_FOLDER ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/vellumark)
cmake_path(ABSOLUTE_PATH VELLUMARK_MODULE_FOLDER BASE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  NORMALIZE OUTPUT_VARIABLE VELLUMARK_MODULE_BUILD_FOLDER)

# A module shows the program only the entry points it marks visible. What static libraries
# bring binds inside it and stays hidden, so nothing in it is confused with the program's own
# copy; what it leaves undefined (the database library's core) comes from the program.
function(vellumark_module name)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
    ${VELLUMARK_MODULE_BUILD_FOLDER} CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vellumark)
endfunction()
