# kal_dynamic_symbols(NM LIBRARY OUT [DEMANGLED]): the names of the dynamic symbols a shared
# object defines, read with nm -D --defined-only (demangled with DEMANGLED), for the export
# checks of tests/capi and tests/definition.
function(kal_dynamic_symbols nm library out)
  set(demangle "")
  if("DEMANGLED" IN_LIST ARGN)
    set(demangle -C)
  endif()
  execute_process(COMMAND ${nm} -D --defined-only ${demangle} ${library} OUTPUT_VARIABLE table
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${nm} could not read ${library}")
  endif()
  # A line a symbol, its address and type first: "0000000000008030 T kal_last_error_index".
  string(REGEX MATCHALL "[^\n]+" lines "${table}")
  list(TRANSFORM lines REPLACE "^[0-9a-f]+ [A-Za-z] " "")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()
