# kal_add_library(NAME TYPE HEADERS DIR [SOURCES source...])
# A library of this project: built with the project's options, public headers under DIR
# (the package's include folder once installed), and the alias kal::<NAME less "Kal">,
# which is also its name in the installed package.
function(kal_add_library name type)
  cmake_parse_arguments(arg "" "HEADERS" "SOURCES" ${ARGN})
  # A build may link some shared libraries in statically (the Windows DLL, cmake/Windows.cmake).
  if(type STREQUAL "SHARED" AND name IN_LIST KAL_STATIC_LIBRARIES)
    set(type STATIC)
  endif()
  add_library(${name} ${type} ${arg_SOURCES})
  string(REGEX REPLACE "^Kal" "" short_name ${name})
  add_library(kal::${short_name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short_name})
  if(type STREQUAL "INTERFACE")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    target_link_libraries(${name} PRIVATE kal_build_options)
  endif()
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${arg_HEADERS}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/KalDefinitionBridge>)
  target_compile_features(${name} ${scope} cxx_std_20)
endfunction()
