# kal_add_library(NAME TYPE [SOURCES source...])
# A library of this project: built with the project's options, with the alias
# kal::<NAME less "Kal">, which is also its name in the installed package.
function(kal_add_library name type)
  cmake_parse_arguments(arg "" "" "SOURCES" ${ARGN})
  # A build may link some shared libraries in statically (the cross builds, cmake/CrossBuild.cmake).
  if(type STREQUAL "SHARED" AND name IN_LIST KAL_STATIC_LIBRARIES)
    set(type STATIC)
  endif()
  add_library(${name} ${type} ${arg_SOURCES})
  string(REGEX REPLACE "^Kal" "" short_name ${name})
  add_library(kal::${short_name} ALIAS ${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short_name})
  if(type STREQUAL "INTERFACE")
    target_compile_features(${name} INTERFACE cxx_std_20)
  else()
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_link_libraries(${name} PRIVATE kal_build_options)
  endif()
endfunction()

# kal_public_headers(NAME BASE_DIR dir HEADERS header...)
# Declares a library's public headers, as paths below BASE_DIR that are also the
# spellings they are included with ("definition/Node.h"), as its HEADERS file set:
# what dependants see and what is installed. The include/ folder of a product library,
# the host runtime or the C interface holds nothing else and is used as it is. The
# library's own folders also hold sources and private
# headers, so their public headers are copied to a folder of the target's own in the
# build tree (CMake copies again when one changes), and dependants see only that
# folder; private headers are included relative to their includer. The folder is kept
# in the target's property KAL_HEADERS_DIR.
function(kal_public_headers name)
  cmake_parse_arguments(arg "" "BASE_DIR" "HEADERS" ${ARGN})
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  if(arg_BASE_DIR STREQUAL PROJECT_SOURCE_DIR)
    set(base ${PROJECT_BINARY_DIR}/include/${name})
    foreach(header ${arg_HEADERS})
      configure_file(${PROJECT_SOURCE_DIR}/${header} ${base}/${header} COPYONLY)
    endforeach()
  else()
    set(base ${arg_BASE_DIR})
  endif()
  list(TRANSFORM arg_HEADERS PREPEND ${base}/)
  target_sources(${name} ${scope} FILE_SET HEADERS BASE_DIRS ${base} FILES ${arg_HEADERS})
  set_target_properties(${name} PROPERTIES KAL_HEADERS_DIR ${base})
endfunction()

# kal_static_form(NAME OUT): sets OUT to a static, position-independent form of the library
# NAME, for a shared library that carries it inside (capi/). That is NAME itself where the
# build makes it static already (KAL_STATIC_LIBRARIES); otherwise NAME's twin NAMEStatic,
# built from the same sources with the same include folders and hidden visibility, whose
# links to other libraries of this project are to their static forms too, so that nothing
# of the project is left to be found at run time.
function(kal_static_form name out)
  get_target_property(type ${name} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY")
    set(${out} ${name} PARENT_SCOPE)
    return()
  endif()
  set(twin ${name}Static)
  if(NOT TARGET ${twin})
    get_target_property(source_dir ${name} SOURCE_DIR)
    get_target_property(sources ${name} SOURCES)
    list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
    add_library(${twin} STATIC EXCLUDE_FROM_ALL ${sources})
    set_target_properties(${twin} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${twin}
      PUBLIC $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>
      PRIVATE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_features(${twin} PUBLIC cxx_std_20)
    get_target_property(links ${name} LINK_LIBRARIES)
    foreach(link ${links})
      if(TARGET ${link})
        kal_static_form(${link} link)
      endif()
      target_link_libraries(${twin} PRIVATE ${link})
    endforeach()
  endif()
  set(${out} ${twin} PARENT_SCOPE)
endfunction()
