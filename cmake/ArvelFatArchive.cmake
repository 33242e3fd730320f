# cmake -DAR=<ar> -DTHIN=<thin archive> -DOUT=<archive> -P ArvelFatArchive.cmake
#
# Writes OUT as an ordinary archive holding copies of the objects THIN lists. The build's static
# libraries are thin archives (an index of objects in the build tree, cmake/ArvelLinker.cmake);
# an installed library must carry its objects.
foreach(var AR THIN OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ArvelFatArchive.cmake: ${var} is required")
  endif()
endforeach()
# Listed from another directory, a thin archive names its members by absolute path.
execute_process(COMMAND "${AR}" t "${THIN}" WORKING_DIRECTORY / OUTPUT_VARIABLE members
  COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${members}" members)
string(REPLACE "\n" ";" members "${members}")
file(REMOVE "${OUT}")
execute_process(COMMAND "${AR}" qcs "${OUT}" ${members} COMMAND_ERROR_IS_FATAL ANY)
