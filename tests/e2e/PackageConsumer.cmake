# Installs the built project into a fresh prefix, then configures, builds and runs the
# consumer project against the installed package.
# Variables: BUILD_DIR (the project's build tree), SOURCE_DIR (the consumer), WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
# The public headers are installed, the private ones are not.
set(kal_installed_include ${WORK_DIR}/prefix/include/KalDefinitionBridge)
foreach(header bridge/definition/Node.h definition/TreeWalk.h System/String.h kal/str/Utf8.h)
  if(NOT EXISTS ${kal_installed_include}/${header})
    message(FATAL_ERROR "the public header ${header} is not installed")
  endif()
endforeach()
foreach(header bridge/definition/ChildrenAdd.h bridge/definition/RecordStorage.h)
  if(EXISTS ${kal_installed_include}/${header})
    message(FATAL_ERROR "the private header ${header} is installed")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build COMMAND_ERROR_IS_FATAL ANY
  OUTPUT_QUIET)
execute_process(COMMAND ${WORK_DIR}/build/consumer COMMAND_ERROR_IS_FATAL ANY)
