# Installs the library, the libraries it links against, exactly their public headers (each
# target's HEADERS file set) and a CMake package: find_package(KalDefinitionBridge) gives
# the imported target kal::DefinitionBridge.
include(CMakePackageConfigHelpers)

set(kal_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/KalDefinitionBridge)
set(kal_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KalDefinitionBridge)

set(kal_exported_targets
  KalDefinitionBridge KalHostRuntime KalHostBinding KalString KalStringInline KalStr
  KalDefinitionModel
  KalDefinition KalDefinitionXml)
set_target_properties(KalDefinitionBridge KalHostRuntime KalString KalDefinition KalDefinitionXml
  PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${kal_exported_targets}
  EXPORT KalDefinitionBridgeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${kal_include_dir}
  INCLUDES DESTINATION ${kal_include_dir})

install(EXPORT KalDefinitionBridgeTargets NAMESPACE kal:: DESTINATION ${kal_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KalDefinitionBridgeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfig.cmake INSTALL_DESTINATION ${kal_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfig.cmake
  ${PROJECT_BINARY_DIR}/KalDefinitionBridgeConfigVersion.cmake DESTINATION ${kal_package_dir})
