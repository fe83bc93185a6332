# Runs the schedule example on SAMPLE and saves it as the native document SAVED, then runs it on
# SAVED: both runs must succeed and print the same tasks and the same currency line.
#   cmake -DSCHEDULE=<program> -DSAMPLE=<file> -DSAVED=<file.hmp> [-DEXPECT_TASKS=ON]
#         -P schedule_round_trip.cmake
foreach(variable SCHEDULE SAMPLE SAVED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()
file(REMOVE "${SAVED}")

execute_process(COMMAND "${SCHEDULE}" "${SAMPLE}" --save "${SAVED}"
  RESULT_VARIABLE first_status OUTPUT_VARIABLE first ERROR_VARIABLE first_errors)
if(NOT first_status EQUAL 0)
  message(FATAL_ERROR "schedule ${SAMPLE} --save ${SAVED} ended with ${first_status}:\n${first_errors}")
endif()
if(NOT EXISTS "${SAVED}")
  message(FATAL_ERROR "schedule wrote no ${SAVED}")
endif()
# The currency line always; with EXPECT_TASKS, at least one task line (a name, its start and
# finish). Some samples hold calendars or resources and no task.
if(NOT first MATCHES "\ncurrency [^\n]+, position [0-9]+, [0-9]+ digits\n")
  message(FATAL_ERROR "schedule ${SAMPLE} printed no currency:\n${first}")
endif()
if(EXPECT_TASKS AND NOT first MATCHES "\n[^\n]+  [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:]+  ")
  message(FATAL_ERROR "schedule ${SAMPLE} printed no tasks:\n${first}")
endif()

execute_process(COMMAND "${SCHEDULE}" "${SAVED}"
  RESULT_VARIABLE second_status OUTPUT_VARIABLE second ERROR_VARIABLE second_errors)
if(NOT second_status EQUAL 0)
  message(FATAL_ERROR "schedule ${SAVED} ended with ${second_status}:\n${second_errors}")
endif()
if(NOT first STREQUAL second)
  file(WRITE "${SAVED}.before.txt" "${first}")
  file(WRITE "${SAVED}.after.txt" "${second}")
  message(FATAL_ERROR "${SAVED} prints otherwise than ${SAMPLE}: compare ${SAVED}.before.txt and ${SAVED}.after.txt")
endif()
