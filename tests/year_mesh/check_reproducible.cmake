# Runs make_year_mesh for the committed year into the build folder and fails
# unless its output is identical to the committed tables. Called with -DTOOL,
# -DYEAR, -DOUTPUT, -DCOMMITTED.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${TOOL} --year ${YEAR} ${OUTPUT} RESULT_VARIABLE toolResult OUTPUT_QUIET)
if(NOT toolResult EQUAL 0)
  message(FATAL_ERROR "make_year_mesh failed: ${toolResult}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "make_year_mesh output ${OUTPUT} differs from the committed ${COMMITTED}")
endif()
