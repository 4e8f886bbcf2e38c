# PROGRAM must need no Qt library; MODULE, which draws, must need some (so a readelf that
# prints nothing cannot pass the check).
function(needed_libraries file out)
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf cannot read ${file}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
  set(${out} "${needed}" PARENT_SCOPE)
endfunction()

needed_libraries(${PROGRAM} program)
needed_libraries(${MODULE} module)
if(program MATCHES "libQt")
  message(FATAL_ERROR "${PROGRAM} needs Qt: ${program}")
endif()
if(NOT module MATCHES "libQt6Gui")
  message(FATAL_ERROR "${MODULE} does not need Qt: ${module}")
endif()
