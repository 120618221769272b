# Installation: the header, the library, a CMake package (find_package(Corvella)
# gives the target Corvella::corvella) and a pkg-config file (corvella.pc),
# plus the Pascal and Python bindings as data. All of it is the component
# "corvella": `cmake --install BUILD --component corvella` installs just this.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVELLA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Corvella)

install(TARGETS corvella EXPORT CorvellaTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT corvella
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT corvella
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT corvella
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/corvella.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT corvella)
install(EXPORT CorvellaTargets
  NAMESPACE Corvella::
  FILE CorvellaTargets.cmake
  DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR} COMPONENT corvella)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CorvellaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CorvellaConfig.cmake
  INSTALL_DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR})
# The exports only grow within a major version (the SOVERSION).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvellaConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvellaConfig.cmake ${PROJECT_BINARY_DIR}/CorvellaConfigVersion.cmake
  DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR} COMPONENT corvella)

# corvella.pc finds its prefix from its own place, so the installed tree can
# be moved or installed with --prefix.
file(RELATIVE_PATH CORVELLA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" CORVELLA_PC_TO_PREFIX "${CORVELLA_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/corvella.pc.in ${PROJECT_BINARY_DIR}/corvella.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corvella.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT corvella)

install(FILES ${PROJECT_SOURCE_DIR}/hosts/pascal/corvella.pas
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/pascal COMPONENT corvella)
install(FILES ${PROJECT_SOURCE_DIR}/hosts/python/corvella.py
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/python COMPONENT corvella)

# The real reference tables (with where they come from), where the command
# line finds them without --input and where hosts can point Inicia_FCI.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/reference/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/reference COMPONENT corvella
  FILES_MATCHING PATTERN "*.res" PATTERN "SOURCES.md")
