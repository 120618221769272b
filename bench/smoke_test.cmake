# Runs corvella_bench with a handful of items and checks that it exits 0 and
# prints both of its tables with a row for each size asked for.
execute_process(
  COMMAND ${BENCH} --items 5,20 --rounds 1 --validator-calls 1000
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "corvella_bench exited with ${result}\n${output}\n${errors}")
endif()
foreach(expected "session/floor" "session/limit" "\n +5 +[0-9.]+ " "\n +20 +[0-9.]+ " "vCPF +[0-9]" "vCNPJ +[0-9]"
                 "vCEP +[0-9]" "vUF +[0-9]")
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "corvella_bench output lacks '${expected}':\n${output}\n${errors}")
  endif()
endforeach()
