# Runs make_pictures into a scratch folder and fails unless both pictures are
# byte for byte the committed ones. Called with -DTOOL, -DOUTPUT, -DCOMMITTED.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE toolResult OUTPUT_QUIET)
if(NOT toolResult EQUAL 0)
  message(FATAL_ERROR "make_pictures failed: ${toolResult}")
endif()
foreach(picture fon.jpg snow.jpg)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${picture} ${COMMITTED}/${picture}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "make_pictures paints ${picture} differently from the committed ${COMMITTED}/${picture}")
  endif()
endforeach()
