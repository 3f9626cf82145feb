# Runs mirel-sim on a scenario and checks how it ended: the exit status and a text the error
# output must hold. -D RUNNER (optional, e.g. wine), SIM, SCENARIO, STATUS, ERROR_TEXT.
execute_process(COMMAND ${RUNNER} ${SIM} --quiet --script ${SCENARIO}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, not ${STATUS}\n${out}\n${err}")
endif()
string(FIND "${err}" "${ERROR_TEXT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the error output lacks \"${ERROR_TEXT}\":\n${err}")
endif()
if(DEFINED OUTPUT_TEXT)
  string(FIND "${out}" "${OUTPUT_TEXT}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks \"${OUTPUT_TEXT}\":\n${out}")
  endif()
endif()
