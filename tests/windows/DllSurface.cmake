# Checks what KalDefinitionNative.dll shows a host: it imports only system DLLs (none of the
# cross compiler's runtime) and exports exactly the functions the C interface's header declares.
#   cmake -DOBJDUMP=... -DDLL=... -DHEADER=... -P DllSurface.cmake
cmake_minimum_required(VERSION 3.23)
include(${CMAKE_CURRENT_LIST_DIR}/../capi/HeaderFunctions.cmake)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${DLL}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(TRANSFORM imports TOUPPER)
set(allowed KERNEL32.DLL MSVCRT.DLL)
foreach(import ${imports})
  if(NOT import IN_LIST allowed)
    message(FATAL_ERROR "the DLL imports ${import}; only ${allowed} may be needed")
  endif()
endforeach()

# The export table lists each name after its ordinal: "[   0] kal_item_copy".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exports "${table}")
list(TRANSFORM exports REPLACE "\\[ *[0-9]+\\] " "")
kal_exports_compare(${DLL} "${exports}" ${HEADER})
message(STATUS "imports: ${imports}")
