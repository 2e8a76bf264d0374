# play --store reads the profile from a copy of the store file and never changes the file itself.
file(MAKE_DIRECTORY ${WORK})
set(store ${WORK}/strong.gamedata)
set(entries "")
foreach(element ice nature fire stone)
  string(APPEND entries "<key>element_${element}_damage</key><integer>200</integer>\n")
endforeach()
file(WRITE ${store} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
${entries}<key>elements_cooldown</key><integer>26</integer>
</dict>
</plist>
")
execute_process(COMMAND ${STORE_TOOL} sign ${store} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pyravel-store sign failed: ${status}")
endif()
file(SHA256 ${store} before)
# Fresh, level 15 is lost; with damage 1015 and a 0.5 s cooldown it is won.
execute_process(COMMAND ${SIM} play --level 15 --bot active --srand48 2
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "\"result\":\"lost\"")
  message(FATAL_ERROR "play with a fresh profile: ${status} ${out}")
endif()
execute_process(COMMAND ${SIM} play --level 15 --bot active --srand48 2 --store ${store}
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
file(SHA256 ${store} after)
if(NOT status EQUAL 0 OR NOT out MATCHES "\"result\":\"won\"")
  message(FATAL_ERROR "play with the strong store: ${status} ${out}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "play changed the store file it was given")
endif()
