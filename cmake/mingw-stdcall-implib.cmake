# Makes the import library of a 32-bit MinGW DLL whose __stdcall exports are
# named without their @N suffix (linked with --kill-at).
#
# GNU ld strips the suffix from the import library's symbols as well, so code
# compiled against the header, which refers to _Name@N, would not link. This
# takes the .def that the linker wrote with --output-def ("Name = Name@N @ord"),
# writes the decorated names ("Name@N"), and has dlltool -k build an import
# library whose symbols keep the decoration while importing the plain names.
#
#   cmake -DLINKER_DEF=... -DDECORATED_DEF=... -DDLL_NAME=corvella.dll
#         -DDLLTOOL=... -DIMPLIB=... -P mingw-stdcall-implib.cmake
foreach(variable LINKER_DEF DECORATED_DEF DLL_NAME DLLTOOL IMPLIB)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "mingw-stdcall-implib.cmake needs -D${variable}=...")
  endif()
endforeach()

file(STRINGS "${LINKER_DEF}" lines)
set(decorated "EXPORTS\n")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*@[0-9]+)")
    string(APPEND decorated "    ${CMAKE_MATCH_1}\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${LINKER_DEF} lists no decorated __stdcall export")
endif()

file(WRITE "${DECORATED_DEF}" "${decorated}")
execute_process(
  COMMAND "${DLLTOOL}" --kill-at --input-def "${DECORATED_DEF}" --dllname "${DLL_NAME}"
          --output-lib "${IMPLIB}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dlltool failed (${result}) making ${IMPLIB}")
endif()
