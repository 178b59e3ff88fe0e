# Writes a text file into a C++ header as a byte array, so that the library carries it without reading files at
# run time. XML Schema includes (<xs:include schemaLocation="file"/>, relative to INPUT) are inlined first, so an
# embedded schema is self-contained.
#
# Usage: cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<identifier> -P EmbedText.cmake
# The header defines, in namespace Zendrix::embedded, NAME (unsigned char array, not terminated) and NAMELength.

foreach(var INPUT OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedText: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" text)
get_filename_component(input_dir "${INPUT}" DIRECTORY)

while(text MATCHES "<xs:include schemaLocation=\"([^\"]+)\"[ ]*/>")
  set(directive "${CMAKE_MATCH_0}")
  file(READ "${input_dir}/${CMAKE_MATCH_1}" included)
  string(FIND "${included}" "<xs:schema" schema_start)
  string(FIND "${included}" "</xs:schema>" schema_end REVERSE)
  if(schema_start EQUAL -1 OR schema_end EQUAL -1)
    message(FATAL_ERROR "EmbedText: ${CMAKE_MATCH_1} is not an XML Schema")
  endif()
  string(SUBSTRING "${included}" ${schema_start} -1 from_start)
  string(FIND "${from_start}" ">" tag_end)
  math(EXPR body_start "${schema_start} + ${tag_end} + 1")
  math(EXPR body_length "${schema_end} - ${body_start}")
  string(SUBSTRING "${included}" ${body_start} ${body_length} body)
  string(REPLACE "${directive}" "${body}" text "${text}")
endwhile()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(flat "${output_dir}/${NAME}.flat")
file(WRITE "${flat}" "${text}")
file(READ "${flat}" hex HEX)
file(REMOVE "${flat}")
string(LENGTH "${hex}" hex_length)
math(EXPR length "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line of the array per line of text.
string(REPLACE "0x0a," "0x0a,\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
"#pragma once
// Generated from ${INPUT} by EmbedText.cmake; edit the source file instead.
#include <cstdint>

namespace Zendrix::embedded {

inline constexpr unsigned char ${NAME}[] = {
    ${bytes}
};
inline constexpr uint32_t ${NAME}Length = ${length};

} // namespace Zendrix::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
