# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Every source file says its licence in its first lines (REUSE style), so a
# file copied out of the tree still carries it. Run as
#   cmake -DSOURCE_DIR=<checkout> -P spdx_lines.cmake
# and fails naming every source file without an SPDX-License-Identifier line
# among its first five.
set(patterns
  src/*.cpp src/*.h qml/*.qml tests/*.cpp tests/*.h tests/*.cmake tests/*.sh tests/*.mjs tests/*.js
  bench/*.cpp bench/*.h fuzz/*.cpp fuzz/*.h scripts/*.sh packaging/*.cmake CMakeLists.txt */CMakeLists.txt)
set(files "")
foreach(pattern ${patterns})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${pattern})
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/node_modules/|^${SOURCE_DIR}/build[^/]*/")
list(REMOVE_DUPLICATES files)
if(NOT files)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}")
endif()
set(missing "")
foreach(file ${files})
  file(STRINGS ${file} head LIMIT_COUNT 5)
  if(NOT head MATCHES "SPDX-License-Identifier: [A-Za-z0-9.+-]+")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(APPEND missing "\n${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "source files without an SPDX-License-Identifier line:${missing}")
endif()
