# One recorded replay played again must give exactly the outcome in the table (outcomes.txt).
execute_process(COMMAND ${SIM} replay ${REPLAY_DIR}/${NAME} OUTPUT_VARIABLE actual ERROR_VARIABLE error
  RESULT_VARIABLE status)
file(STRINGS ${REPLAY_DIR}/outcomes.txt rows REGEX "^${NAME} ")
list(GET rows 0 row)
string(LENGTH "${NAME} " prefix)
string(SUBSTRING "${row}" ${prefix} -1 expected)
string(STRIP "${actual}" actual)
if(NOT status EQUAL 0 OR NOT actual STREQUAL expected)
  message(FATAL_ERROR "replay ${NAME}: expected ${expected}\n  got ${actual} ${error}")
endif()
