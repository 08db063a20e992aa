# Installs the library, the stand-ins it links against, their public headers and a CMake
# package: find_package(KalDefinitionBridge) gives the imported target
# kal::DefinitionBridge.
include(CMakePackageConfigHelpers)

set(kal_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/KalDefinitionBridge)
set(kal_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KalDefinitionBridge)

set(kal_exported_targets
  KalDefinitionBridge KalHostRuntime KalString KalStr KalDefinitionModel KalDefinition
  KalDefinitionXml)
set_target_properties(KalDefinitionBridge KalHostRuntime KalString KalDefinition KalDefinitionXml
  PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${kal_exported_targets}
  EXPORT KalDefinitionBridgeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${kal_include_dir})

# The library's headers keep their folders; each stand-in's include/ tree lands beside them.
foreach(folder definition str bridge)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${kal_include_dir}
    FILES_MATCHING PATTERN "*.h")
endforeach()
foreach(standin host KalString KalDefinition KalDefinitionXml)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/${standin}/include/ DESTINATION ${kal_include_dir}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT KalDefinitionBridgeTargets NAMESPACE kal:: DESTINATION ${kal_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KalDefinitionBridgeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfig.cmake INSTALL_DESTINATION ${kal_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfig.cmake
  ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfigVersion.cmake DESTINATION ${kal_package_dir})
