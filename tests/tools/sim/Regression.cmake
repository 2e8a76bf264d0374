# Recorded runs: wave generation and a whole bot battle must match what was committed. A change in the
# order or kind of random draws shows up here first (two-player peers depend on identical waves).
# After an intended change, regenerate the .json files with the commands below.
function(expect_output name)
  execute_process(COMMAND ${SIM} ${ARGN} OUTPUT_VARIABLE actual RESULT_VARIABLE status)
  file(READ ${EXPECTED_DIR}/${name} expected)
  if(NOT status EQUAL 0 OR NOT actual STREQUAL expected)
    file(WRITE ${WORK}/${name} "${actual}")
    message(FATAL_ERROR "pyravel-sim ${ARGN}: differs from ${name} (actual output in ${WORK}/${name})")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
expect_output(waves_mp_seed12345_level7.json waves --multiplayer --seed 12345 --level 7 --steps 2)
expect_output(waves_level12_srand48_5.json waves --level 12 --srand48 5)
expect_output(play_level12_srand48_7.json play --level 12 --bot active --srand48 7)

# The whole battle state after its last tick, not only the result.
execute_process(COMMAND ${SIM} play --level 12 --bot active --srand48 7 --checksums OUTPUT_VARIABLE out)
if(NOT out MATCHES "\"2ab20fa73c4def90\"\\]}")
  message(FATAL_ERROR "the final state checksum of the recorded battle changed")
endif()
