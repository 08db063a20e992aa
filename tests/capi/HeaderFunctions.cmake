# The functions KalDefinitionNative.h declares, and the comparison of a built library's
# exports with them, for the checks of the shared object (ExportSurface.cmake) and of the
# Windows DLL (tests/windows/DllSurface.cmake).

# kal_header_functions(HEADER OUT): the names of the functions HEADER marks KAL_NATIVE_API.
function(kal_header_functions header out)
  file(READ ${header} text)
  # "KAL_NATIVE_API kal_status kal_item_copy(" and the like; the macro's own definitions
  # ("KAL_NATIVE_API __declspec(") name no kal_ function and fall out.
  string(REGEX MATCHALL "KAL_NATIVE_API[^;(]+\\(" declarations "${text}")
  set(functions "")
  foreach(declaration ${declarations})
    if(declaration MATCHES "[^a-z0-9_](kal_[a-z0-9_]+) *\\($")
      list(APPEND functions ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(SORT functions)
  set(${out} ${functions} PARENT_SCOPE)
endfunction()

# kal_exports_compare(WHAT EXPORTS HEADER): fails unless the names EXPORTS are exactly the
# functions HEADER declares, saying which are missing on either side.
function(kal_exports_compare what exports header)
  kal_header_functions(${header} declared)
  list(LENGTH declared count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${header} declares no function")
  endif()
  set(undeclared ${exports})
  list(REMOVE_ITEM undeclared ${declared})
  set(unexported ${declared})
  list(REMOVE_ITEM unexported ${exports})
  if(undeclared OR unexported)
    message(FATAL_ERROR "${what} exports what the header does not declare: [${undeclared}]; "
      "the header declares what ${what} does not export: [${unexported}]")
  endif()
  message(STATUS "${what} exports exactly the ${count} functions of the header")
endfunction()
