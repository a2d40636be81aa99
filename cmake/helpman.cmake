# cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DVERSION=... -DOUTPUT=...
#       -P helpman.cmake
# Writes the manual page of a command from its own --help, so that the two
# never differ: the usage line is the synopsis, the paragraph after it the
# description, the indented lines the options ("  --name ARG  what it
# does"), and a paragraph "Exit status: ..." the exit status.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()

# Text as roff takes it: backslashes and hyphens escaped, and no line that
# starts with a control character.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(description "")
set(options "")
set(exit "")
set(block 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    math(EXPR block "${block} + 1")
  elseif(line MATCHES "^usage: ([^ ]+) (.*)$")
    roff("${CMAKE_MATCH_1}" command)
    roff("${CMAKE_MATCH_2}" args)
    set(synopsis ".B ${command}\n${args}\n")
  elseif(line MATCHES "^  +(-[^ ]+( [A-Z]+)?)  +(.*)$")
    roff("${CMAKE_MATCH_1}" option)
    roff("${CMAKE_MATCH_3}" what)
    string(APPEND options ".TP\n.B ${option}\n${what}\n")
  elseif(line MATCHES "^Exit status: (.*)$" OR NOT exit STREQUAL "")
    if(CMAKE_MATCH_1)
      set(line "${CMAKE_MATCH_1}")
    endif()
    roff("${line}" text)
    string(APPEND exit "${text}\n")
  elseif(block EQUAL 0)
    roff("${line}" text)
    string(APPEND description "${text}\n")
  else()
    message(FATAL_ERROR "${NAME} --help: a line not placed: ${line}")
  endif()
endforeach()
if(synopsis STREQUAL "" OR description STREQUAL "" OR options STREQUAL "" OR exit STREQUAL "")
  message(FATAL_ERROR "${NAME} --help lacks a usage line, a description, options or its exit status")
endif()

string(TOUPPER "${NAME}" title)
roff("${NAME}" name)
roff("${SUMMARY}" summary)
file(WRITE "${OUTPUT}"
  ".TH ${title} 1 \"\" \"Vorlund ${VERSION}\" \"User Commands\"\n"
  ".SH NAME\n${name} \\- ${summary}\n"
  ".SH SYNOPSIS\n${synopsis}"
  ".SH DESCRIPTION\n${description}"
  ".SH OPTIONS\n${options}"
  ".SH EXIT STATUS\n${exit}"
  ".SH SEE ALSO\n.BR vorlund (1),\n.BR du (1)\n")
