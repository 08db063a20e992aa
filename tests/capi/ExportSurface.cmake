# Checks that the shared object KalDefinitionNative exports exactly the functions its header
# declares: every declared function is exported, and nothing else is.
#   cmake -DNM=... -DLIBRARY=... -DHEADER=... -P ExportSurface.cmake
cmake_minimum_required(VERSION 3.23)
include(${CMAKE_CURRENT_LIST_DIR}/HeaderFunctions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DynamicSymbols.cmake)

kal_dynamic_symbols(${NM} ${LIBRARY} exports)
kal_exports_compare(${LIBRARY} "${exports}" ${HEADER})
