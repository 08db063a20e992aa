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

# kal_library_objects(NAME SOURCES source...)
# Compiles a library's sources once, into the object library NAMEObjects, for the library NAME
# (whose SOURCES are $<TARGET_OBJECTS:NAMEObjects>) and for its static form inside the C
# interface's library (kal_static_form). The objects build with NAME's include folders,
# definitions and options, as position-independent code with the default visibility: the
# shared library exports what it defines, and inside the C interface's library its version
# script keeps them local. Without semantic interposition, calls inside a file stay direct
# and inlinable, as they would be with hidden visibility.
function(kal_library_objects name)
  cmake_parse_arguments(arg "" "" "SOURCES" ${ARGN})
  add_library(${name}Objects OBJECT ${arg_SOURCES})
  set_target_properties(${name}Objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name}Objects PRIVATE
    $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name}Objects PRIVATE
    $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_compile_features(${name}Objects PRIVATE cxx_std_20)
  target_compile_options(${name}Objects PRIVATE -fno-semantic-interposition)
  target_link_libraries(${name}Objects PRIVATE kal_build_options)
endfunction()

# kal_static_form(NAME OUT): sets OUT to a form of the library NAME that links nothing of this
# project's dynamically, for a shared library that carries it inside (capi/): a static twin
# NAMEStatic of a shared library, archived from the same objects (kal_library_objects); an
# interface twin of a header library whose links lead to a shared one; otherwise NAME itself
# (a static library, as in the cross builds with KAL_STATIC_LIBRARIES, or headers alone). A
# twin's links to other libraries of this project are to their own forms, so that nothing of
# the project is left to be found at run time.
function(kal_static_form name out)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(link_property LINK_LIBRARIES)
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    set(link_property INTERFACE_LINK_LIBRARIES)
  else()
    set(${out} ${name} PARENT_SCOPE)
    return()
  endif()
  get_target_property(links ${name} ${link_property})
  if(NOT links)
    set(links)
  endif()
  set(static_links)
  set(changed OFF)
  foreach(link ${links})
    if(TARGET ${link})
      kal_static_form(${link} static_link)
      if(NOT static_link STREQUAL link)
        set(changed ON)
      endif()
      set(link ${static_link})
    endif()
    list(APPEND static_links ${link})
  endforeach()
  if(type STREQUAL "INTERFACE_LIBRARY" AND NOT changed)
    set(${out} ${name} PARENT_SCOPE)
    return()
  endif()

  set(twin ${name}Static)
  if(NOT TARGET ${twin})
    if(type STREQUAL "INTERFACE_LIBRARY")
      add_library(${twin} INTERFACE)
      target_include_directories(${twin} INTERFACE
        $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
      target_link_libraries(${twin} INTERFACE ${static_links})
    else()
      if(NOT TARGET ${name}Objects)
        message(FATAL_ERROR "${name} has no objects to archive: compile its sources with kal_library_objects")
      endif()
      add_library(${twin} STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${name}Objects>)
      target_include_directories(${twin} INTERFACE
        $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
      target_link_libraries(${twin} PRIVATE ${static_links})
    endif()
    target_compile_features(${twin} INTERFACE cxx_std_20)
  endif()
  set(${out} ${twin} PARENT_SCOPE)
endfunction()
