# Checks that the shared object KalDefinitionNative exports exactly the functions its header
# declares: every declared function is exported, and nothing else is.
#   cmake -DNM=... -DLIBRARY=... -DHEADER=... -P ExportSurface.cmake
cmake_minimum_required(VERSION 3.23)
include(${CMAKE_CURRENT_LIST_DIR}/HeaderFunctions.cmake)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE table
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
# A line a symbol: "0000000000008030 T kal_last_error_index".
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exports "")
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND exports ${name})
endforeach()
kal_exports_compare(${LIBRARY} "${exports}" ${HEADER})
