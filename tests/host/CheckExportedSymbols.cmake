# Fails when the shared library exports a dynamic symbol outside its public interface, or lacks the entry points
# every host calls (so that an empty export list cannot pass). Allowed, by mangled name:
#   _ZN7Zendrix..., _ZNK7Zendrix...     members and static members of the classes of include/ (namespace Zendrix)
#   _ZTVN7Zendrix..., _ZTIN7Zendrix..., _ZTSN7Zendrix...
#                                       their vtables, typeinfo and typeinfo names, which a host needs when one of
#                                       them is emitted out of line (to derive from, catch or cast a public class)
# except anything of Zendrix::Orvanta::OrvantaImpl, the implementation behind the public class. Nothing is allowed
# for the C++ runtime: libstdc++ and libgcc export their own symbols, and the instances of standard-library and boost
# templates stay local, each side of the boundary using its own.
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "No library at ${LIBRARY}")
endif()
execute_process(COMMAND nm -D --defined-only --format=posix "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(rc)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(allowed 0)
set(refused)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " .*" "" symbol "${line}")
  if(symbol MATCHES "^(_ZNK?7Zendrix|_ZT[VIS]N7Zendrix)" AND NOT symbol MATCHES "11OrvantaImpl")
    math(EXPR allowed "${allowed} + 1")
  else()
    list(APPEND refused "${symbol}")
  endif()
endforeach()
foreach(required _ZN7Zendrix7OrvantaC1Ev _ZN7Zendrix7Orvanta4InitERKNS_19EngineConfigurationE
    _ZNK7Zendrix24DissectedSampleInterface6ToJsonB5cxx11Ev)
  if(NOT listing MATCHES "(^|\n)${required} ")
    list(APPEND missing "${required}")
  endif()
endforeach()
if(refused OR missing)
  string(REPLACE ";" "\n" refusedText "${refused}")
  file(WRITE "${WORK_DIR}/refused-symbols.txt" "${refusedText}\n")
  execute_process(COMMAND c++filt INPUT_FILE "${WORK_DIR}/refused-symbols.txt" OUTPUT_VARIABLE demangled)
  list(LENGTH refused refusedCount)
  message(FATAL_ERROR "${LIBRARY} exports ${refusedCount} symbols outside its public interface:\n${demangled}"
    "and lacks the public symbols: ${missing}")
endif()
message(STATUS "${LIBRARY} exports ${allowed} symbols, all of its public interface")
