# With a fresh profile the active bot wins levels 1 and 2, whatever the seed.
foreach(level 1 2)
  foreach(seed 1 2 3 4 5 6 7 8)
    execute_process(COMMAND ${SIM} play --level ${level} --bot active --srand48 ${seed}
      OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT out MATCHES "\"result\":\"won\"")
      message(FATAL_ERROR "level ${level}, seed ${seed}: ${status} ${out}")
    endif()
  endforeach()
endforeach()
