# The start shared by the games by mail (PbemGame.cmake, PbemCoop.cmake): the account files of
# alice and bob, the loopback server (SERVER) started on a free port in the background with its
# address in `address`, and `stop_server` / `fail`, which stop it by its pid.
foreach(player alice bob)
  # The password is read from the file, never from the command line.
  file(WRITE ${WORK}/${player}.account "LOGIN ${player}\nPASSWORD ${player}-pw1\n")
endforeach()

# The server in the background; its first line is its address.
execute_process(COMMAND sh -c "exec \"$0\" --port 0 > \"$1\" 2>&1 & echo $!" ${SERVER} ${WORK}/server.txt
                OUTPUT_VARIABLE server_pid OUTPUT_STRIP_TRAILING_WHITESPACE)
function(stop_server)
  execute_process(COMMAND kill ${server_pid})
endfunction()
function(fail text)
  stop_server()
  message(FATAL_ERROR "${text}")
endfunction()
set(address "")
foreach(try RANGE 100)
  if(EXISTS ${WORK}/server.txt)
    file(STRINGS ${WORK}/server.txt lines)
    if(lines MATCHES "^http://127\\.0\\.0\\.1:[0-9]+")
      set(address "${CMAKE_MATCH_0}")
      break()
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(address STREQUAL "")
  fail("the loopback server did not start")
endif()
# The runner's own --pbem address is the one used.
unset(ENV{SALIENT_TEST_SERVER})
