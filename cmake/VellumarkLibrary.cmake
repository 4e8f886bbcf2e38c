# One static library per folder; its sources are the folder's .cpp files, so adding a file
# needs no edit here. Links are explicit in each folder's CMakeLists.txt.
function(vellumark_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
