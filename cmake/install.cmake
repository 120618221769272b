# Installation: the library and the reference tables (component "corvella",
# the Debian package libcorvella3); the header, the library's link name, a
# CMake package (find_package(Corvella) gives the target Corvella::corvella),
# a pkg-config file (corvella.pc) and the bindings' sources (component
# "corvella_dev", libcorvella-dev).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CORVELLA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Corvella)

install(TARGETS corvella EXPORT CorvellaTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT corvella
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT corvella NAMELINK_COMPONENT corvella_dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT corvella_dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/corvella.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT corvella_dev)
install(EXPORT CorvellaTargets
  NAMESPACE Corvella::
  FILE CorvellaTargets.cmake
  DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR} COMPONENT corvella_dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CorvellaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CorvellaConfig.cmake
  INSTALL_DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR})
# The exports only grow within a major version (the SOVERSION).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvellaConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvellaConfig.cmake ${PROJECT_BINARY_DIR}/CorvellaConfigVersion.cmake
  DESTINATION ${CORVELLA_CMAKE_PACKAGE_DIR} COMPONENT corvella_dev)

# corvella.pc finds its prefix from its own place, so the installed tree can
# be moved or installed with --prefix.
file(RELATIVE_PATH CORVELLA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" CORVELLA_PC_TO_PREFIX "${CORVELLA_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/corvella.pc.in ${PROJECT_BINARY_DIR}/corvella.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corvella.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT corvella_dev)

# The bindings, as sources for the programs that use them.
install(FILES ${PROJECT_SOURCE_DIR}/hosts/pascal/corvella.pas
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/pascal COMPONENT corvella_dev)
install(FILES ${PROJECT_SOURCE_DIR}/hosts/python/corvella.py
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/python COMPONENT corvella_dev)
install(FILES ${PROJECT_SOURCE_DIR}/hosts/csharp/Corvella.cs
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/csharp COMPONENT corvella_dev)
install(FILES ${PROJECT_SOURCE_DIR}/hosts/vb/Corvella.bas
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/vb COMPONENT corvella_dev)

# The real reference tables (with where they come from), where the command
# line finds them without --input and where hosts can point Inicia_FCI.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/reference/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/corvella/reference COMPONENT corvella
  FILES_MATCHING PATTERN "*.res" PATTERN "SOURCES.md")
