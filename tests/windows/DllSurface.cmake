# Checks what KalDefinitionNative.dll shows a host: it imports only system DLLs (none of the
# cross compiler's runtime) and exports only the C interface's kal_* functions.
#   cmake -DOBJDUMP=... -DDLL=... -P DllSurface.cmake
cmake_minimum_required(VERSION 3.23)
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
list(LENGTH exports count)
if(count EQUAL 0)
  message(FATAL_ERROR "the DLL exports nothing")
endif()
foreach(export ${exports})
  if(NOT export MATCHES "^kal_")
    message(FATAL_ERROR "the DLL exports ${export}, which is not part of the C interface")
  endif()
endforeach()
message(STATUS "imports: ${imports}; ${count} exports, all kal_*")
