# Runs the C# test in a fresh work folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MONO} ${PROGRAM} ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CorvellaTest.exe failed (${result})")
endif()
