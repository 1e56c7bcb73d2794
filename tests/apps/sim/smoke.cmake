# Runs the headless driver as a player would and checks what it prints.
file(REMOVE_RECURSE ${DIR})
file(WRITE ${DIR}.script "wait 1\nstate\nquit\n")
execute_process(COMMAND ${SIM} --data-dir ${DIR} ${DIR}.script
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fieldline-sim failed (${status}): ${err}")
endif()
if(NOT out MATCHES "\"gameState\":\"Gameplay\"")
  message(FATAL_ERROR "unexpected state: ${out}")
endif()
if(NOT EXISTS ${DIR}/save.json)
  message(FATAL_ERROR "quit did not save the game")
endif()
# A second run's save keeps the first one as the backup.
execute_process(COMMAND ${SIM} --data-dir ${DIR} ${DIR}.script RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${DIR}/save.json.bak)
  message(FATAL_ERROR "the second run did not keep the backup (${status}): ${err}")
endif()
