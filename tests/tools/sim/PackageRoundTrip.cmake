# JSON -> package bytes -> JSON gives the same description; a truncated package, a directory and a
# file larger than any package are errors (status 1).
file(MAKE_DIRECTORY ${WORK})
set(json [=[{"towerShots":[{"tower":1,"monster":300}],"elementShots":[{"element":3,"shotId":15,"pierceCount":2}],"effectUses":[{"effect":1,"pathway":2,"position":0.5}],"elementHealth":[{"element":0,"health":40}],"monsterStates":[{"monster":7,"health":12,"lastElementShot":255,"transformed":false,"frozen":true}]}]=])
file(WRITE ${WORK}/package.json "${json}")
execute_process(COMMAND ${SIM} package encode INPUT_FILE ${WORK}/package.json OUTPUT_FILE ${WORK}/package.bin
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "encode failed: ${status}")
endif()
file(SIZE ${WORK}/package.bin size)
if(NOT size EQUAL 40)  # 10 + 3 + 3 + 9 + 5 + 10
  message(FATAL_ERROR "encoded package has ${size} bytes")
endif()
execute_process(COMMAND ${SIM} package decode ${WORK}/package.bin OUTPUT_VARIABLE decoded RESULT_VARIABLE status)
string(STRIP "${decoded}" decoded)
if(NOT status EQUAL 0 OR NOT decoded STREQUAL json)
  message(FATAL_ERROR "decode gave ${status}: ${decoded}")
endif()
# The committed seed that stops inside section 4.
execute_process(COMMAND ${SIM} package decode ${SOURCE_DIR}/fuzz/update_package/corpus/truncated_in_section4
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "truncated")
  message(FATAL_ERROR "truncated package: status ${status}, output '${out}', error '${err}'")
endif()
# Neither read without end nor read as a file.
string(REPEAT "0123456789abcdef" 131072 big)  # 2 MiB
file(WRITE ${WORK}/big.bin "${big}")
foreach(refused "${WORK}/big.bin|larger than any update package" "${WORK}|is a directory")
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 path)
  list(GET refused 1 reason)
  execute_process(COMMAND ${SIM} package decode ${path} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "${reason}")
    message(FATAL_ERROR "${path}: status ${status}, output '${out}', error '${err}'")
  endif()
endforeach()
