# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Renders the man page with every groff warning on; any output on standard error fails.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
  RESULT_VARIABLE result ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff: ${result}\n${warnings}")
endif()
