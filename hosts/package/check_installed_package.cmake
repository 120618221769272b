# Installs the library into a fresh prefix and builds and runs a small
# consumer against the installed tree, once through find_package(Corvella)
# and once through pkg-config.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DPKG_CONFIG=... -P check_installed_package.cmake
foreach(variable BUILD_DIR WORK_DIR C_COMPILER PKG_CONFIG)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_installed_package.cmake needs -D${variable}=...")
  endif()
endforeach()
set(consumer_dir ${CMAKE_CURRENT_LIST_DIR}/consumer)
set(prefix ${WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  message(STATUS "${what}: ok")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component corvella)
run("install the development files" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component corvella_dev)

# find_package: the imported target carries the include directory and the
# library's place (and the build tree's rpath).
run("configure the consumer with find_package"
  ${CMAKE_COMMAND} -S ${consumer_dir} -B ${WORK_DIR}/find_package -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_C_COMPILER=${C_COMPILER})
run("build the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/find_package)
run("run the find_package consumer" ${WORK_DIR}/find_package/consumer)

# pkg-config, with only the installed tree on its path.
file(GLOB_RECURSE pc_files ${prefix}/*/corvella.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed corvella.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs corvella
  RESULT_VARIABLE result OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT flags MATCHES "-lcorvella")
  message(FATAL_ERROR "pkg-config --cflags --libs corvella gave (${result}): ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run("build the pkg-config consumer"
  ${C_COMPILER} ${consumer_dir}/consumer.c ${flags} -o ${WORK_DIR}/pkg_config_consumer)
run("run the pkg-config consumer"
  ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/pkg_config_consumer)
