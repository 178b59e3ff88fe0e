# Installs the built library into a scratch prefix, then configures, builds and runs a host program that sees only
# the installed headers and the exported CMake package; builds the README's example host the same way (the live
# walk-through of the active modes runs it).
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the host failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the host failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${EXAMPLE_HOST_SOURCE_DIR} -B ${WORK_DIR}/example-host -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the example host failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/example-host RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the example host failed")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/run)
execute_process(COMMAND ${WORK_DIR}/build/zendrix_host ${WORK_DIR}/run/logs WORKING_DIRECTORY ${WORK_DIR}/run
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the host program failed")
endif()
# At exit the file being written is closed and collected too: none is left in the working directory, and the
# rotation directory still holds at most maxFiles (2).
file(GLOB left ${WORK_DIR}/run/Zendrix.OrvantaLog_*.log)
file(GLOB rotated ${WORK_DIR}/run/logs/rotation/Zendrix.OrvantaLog_*.log)
list(LENGTH left leftCount)
list(LENGTH rotated rotatedCount)
if(NOT leftCount EQUAL 0 OR NOT rotatedCount EQUAL 2)
  message(FATAL_ERROR "after exit: ${leftCount} log files left in the working directory, ${rotatedCount} collected")
endif()

# The engine's whole life in TYPE_INTROSPECTION, in a working directory of its own.
file(MAKE_DIRECTORY ${WORK_DIR}/engine-run)
execute_process(COMMAND ${WORK_DIR}/build/zendrix_engine_host ${WORK_DIR}/engine-run/logs ${DATA_DIR}/core/introspection
  WORKING_DIRECTORY ${WORK_DIR}/engine-run RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the engine host program failed")
endif()

# A host that never configures the log keeps its standard output to itself; warnings reach standard error.
file(MAKE_DIRECTORY ${WORK_DIR}/unconfigured-run)
execute_process(COMMAND ${WORK_DIR}/build/zendrix_unconfigured_log_host WORKING_DIRECTORY ${WORK_DIR}/unconfigured-run
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc OR NOT out STREQUAL "host data\n" OR NOT err MATCHES "\\[warning\\] host warning record" OR
   err MATCHES "debug")
  message(FATAL_ERROR "unconfigured log: exit ${rc}, standard output [${out}], standard error [${err}]")
endif()
