# Writes the manual page of quorva-cli: the prose of IN with the command list that the built
# program prints from its command table, so the page and the program cannot disagree.
execute_process(COMMAND ${CLI} help --man OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} help --man failed")
endif()
string(STRIP "${commands}" commands)
file(READ ${IN} page)
string(REPLACE "@COMMANDS@" "${commands}" page "${page}")
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUT} "${page}")
