# Writes OUTPUT: the manual pages PAGES rendered by GROFF as plain text for
# a terminal of 80 columns, one after the other.
set(text "")
foreach(page ${PAGES})
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rLL=78n ${page}
                  OUTPUT_VARIABLE rendered RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff failed on ${page}")
  endif()
  string(APPEND text "${rendered}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
