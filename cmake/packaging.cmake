# Debian packages made by CPack from the install components:
#   libcorvella3     component corvella      the shared library, the reference tables
#   libcorvella-dev  component corvella_dev  header, CMake package, corvella.pc, bindings
#   corvella         component cli           the command line, its catalogs, its man page
#   corvella-demo    component demo          the demo window and its desktop entry
# `cpack --config BUILD/CPackConfig.cmake` in a build configured with the
# "package" preset (prefix /usr); scripts/build-packages.sh does it all.
# Each package carries /usr/share/doc/<name>/copyright and changelog.Debian.gz.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvella)
set(CPACK_PACKAGE_VENDOR "The Corvella authors")
set(CPACK_PACKAGE_CONTACT "The Corvella authors <corvella@users.noreply.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvella.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The command line links the library of this same build.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/library)
set(corvella_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_COMPONENTS_ALL corvella corvella_dev)
if(CORVELLA_BUILD_CLI)
  list(APPEND CPACK_COMPONENTS_ALL cli)
endif()
if(CORVELLA_BUILD_DEMO)
  list(APPEND CPACK_COMPONENTS_ALL demo)
endif()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
# changelog.Debian.gz as Debian wants it: gzip -9 without a name or time.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
execute_process(COMMAND ${GZIP_EXECUTABLE} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)

# One package: its name, section and description, and the copyright and
# changelog Debian wants in /usr/share/doc/<name>.
function(corvella_deb_package component name section synopsis description)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${synopsis}\n${description}" PARENT_SCOPE)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
endfunction()

corvella_deb_package(corvella libcorvella3 libs
  "library that writes the Brazilian FCI tax file"
  "Corvella writes the FCI (Ficha de Conteudo de Importacao) record by\nrecord through a plain C interface: it cleans, cuts and checks every\nfield, appends accepted records to FCI.txt, writes rejected ones with\ntheir reasons to erro.txt, computes the closing totals and writes\nstatistics to log.txt. This package holds the shared library and the\nofficial reference tables (NCM, CFOP, municipalities, countries).")
corvella_deb_package(corvella_dev libcorvella-dev libdevel
  "library that writes the Brazilian FCI tax file - development files"
  "The C header, the CMake package, the pkg-config file and the sources of\nthe Pascal, Python, C# and VB bindings of the Corvella library.")
corvella_deb_package(cli corvella utils
  "writes and checks Brazilian FCI tax files from spreadsheets"
  "The corvella command writes a complete FCI file from a company file and\na spreadsheet of items (CSV, .xlsx, .ods), checking the whole input\nbefore anything is written; replays and checks existing files; and reads\nthe file returned by the tax authority into fci-itens.csv and a history\nof FCI numbers. Messages in Portuguese and English.")
corvella_deb_package(demo corvella-demo utils
  "window that drives every function of the Corvella library"
  "A small Qt window with one button per export of the Corvella library,\nfor trying the library by hand.")

# The library's package: its shlibs file, and ldconfig run when it comes
# and goes.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_CORVELLA_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/triggers)
set(CPACK_DEBIAN_CORVELLA_DEV_PACKAGE_DEPENDS "libcorvella3 (= ${corvella_deb_version})")
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libcorvella3 (>= ${corvella_deb_version})")
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "libcorvella3 (>= ${corvella_deb_version})")

include(CPack)
