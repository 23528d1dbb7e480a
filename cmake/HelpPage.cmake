# Converts one help page from its UTF-8 source into the form the help window
# reads: Windows-1251 text, every line ended by CR LF, no trailing blanks.
#
#   cmake -DIN=<source.txt> -DOUT=<page.zvh> [-DICONV=<iconv>] -P HelpPage.cmake
#
# The page is written only when the whole text converts; a character that
# Windows-1251 lacks stops the build with iconv's message.

foreach(var IN ITEMS IN OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HelpPage.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT ICONV)
  find_program(ICONV iconv)
  if(NOT ICONV)
    message(FATAL_ERROR "HelpPage.cmake: iconv not found")
  endif()
endif()
if(NOT EXISTS "${IN}")
  message(FATAL_ERROR "HelpPage.cmake: no such file: ${IN}")
endif()

# iconv first: it leaves CR and LF alone, and the line ends are then handled
# on the single-byte text.  file(READ) without HEX would drop CRs itself.
set(part "${OUT}.part")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251 "${IN}"
  OUTPUT_FILE "${part}"
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${part}")
  string(STRIP "${err}" err)
  message(FATAL_ERROR "${IN}: cannot convert to Windows-1251: ${err}")
endif()
file(READ "${part}" hex HEX)
file(REMOVE "${part}")

# One token "xx " per byte, so that every match below starts on a byte.
string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
# CR LF, a lone CR and a lone LF each end a line.
string(REPLACE "0d 0a " "0a " bytes "${bytes}")
string(REPLACE "0d " "0a " bytes "${bytes}")
# No blanks or tabs at line ends; the last line gets its end too.
string(REGEX REPLACE "((20|09) )+0a " "0a " bytes "${bytes}")
string(REGEX REPLACE "((20|09) )+$" "" bytes "${bytes}")
if(NOT bytes STREQUAL "" AND NOT bytes MATCHES "0a $")
  string(APPEND bytes "0a ")
endif()
string(REPLACE "0a " "0d 0a " bytes "${bytes}")

string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${bytes}")
set(text "")
foreach(b IN LISTS bytes)
  math(EXPR code "0x${b}")
  string(ASCII ${code} ch)
  string(APPEND text "${ch}")
endforeach()
file(WRITE "${part}" "${text}")
file(RENAME "${part}" "${OUT}")
