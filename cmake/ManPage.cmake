# Makes a program's man page from its --help and --version with help2man and
# an include file, at build time, so the page follows the options:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=... -DOUTPUT=page.1 -P ManPage.cmake
# writes page.1 and page.1.gz. help2man has no section for exit codes, so the
# paragraph of --help that begins "Exit codes:" or "Exit status:" (plain, or a
# heading over a list) is moved into an EXIT STATUS section of its own.
foreach(_var HELP2MAN PROGRAM INCLUDE OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "ManPage.cmake needs -D${_var}=...")
  endif()
endforeach()

# --help in English whatever the builder's locale.
set(ENV{LC_ALL} C)
execute_process(
  COMMAND ${HELP2MAN} --no-info --include ${INCLUDE} ${PROGRAM}
  OUTPUT_VARIABLE _page ERROR_VARIABLE _errors RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "help2man failed (${_result}): ${_errors}")
endif()

# The paragraph: its first line, then every line up to the next paragraph,
# sub-heading or section (.PP, .SS, .SH).
set(_line "([^.\n][^\n]*|\\.[^PS\n][^\n]*|\\.P[^P\n][^\n]*|\\.S[^HS\n][^\n]*)")
string(REGEX MATCH "\n(\\.SS \"Exit [^\n]*\"|\\.PP\nExit [^\n]*)(\n${_line})*" _paragraph "${_page}")
if(NOT _paragraph)
  message(FATAL_ERROR "${PROGRAM} --help has no paragraph \"Exit codes:\" or \"Exit status:\"")
endif()
string(REPLACE "${_paragraph}" "" _page "${_page}")
# Its own heading gives way to the section's.
string(REGEX REPLACE "^\n(\\.SS \"[^\n]*\"|\\.PP)\n" "" _paragraph "${_paragraph}")

# After OPTIONS and the sections help2man adds after it, before FILES.
string(FIND "${_page}" "\n.SH FILES\n" _files)
if(_files EQUAL -1)
  message(FATAL_ERROR "${INCLUDE} has no FILES section")
endif()
math(EXPR _files "${_files} + 1")
string(SUBSTRING "${_page}" 0 ${_files} _before)
string(SUBSTRING "${_page}" ${_files} -1 _tail)
file(WRITE ${OUTPUT} "${_before}.SH \"EXIT STATUS\"\n${_paragraph}\n${_tail}")

execute_process(COMMAND gzip -9nc ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed (${_result})")
endif()
