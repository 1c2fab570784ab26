# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# What qmllint does not see in the QML module, one rule a line: no type from
# Qt's private style kits (the `.impl` modules change without notice between
# Qt releases); no font size, spacing, margin or padding of its own (they come
# from Theme's type scale and steps; 0 says there is none); no text shown to
# the user that bypasses qsTr. Run as
#   cmake -DQML_DIR=<qml folder> -P qml_idioms.cmake
# and fails naming every file and line that breaks a rule.
file(GLOB files ${QML_DIR}/*.qml)
if(NOT files)
  message(FATAL_ERROR "no QML files under ${QML_DIR}")
endif()
set(rules
  "^[ \t]*import[ \t]+[A-Za-z.]+\\.impl([ \t]|$)|a private .impl import"
  "font\\.(pixelSize|pointSize)[ \t]*:[ \t]*[0-9]|a font size of its own"
  "([Ss]pacing|[Mm]argins?|[Pp]adding|Inset)[ \t]*:[ \t]*-?[1-9]|a spacing or margin of its own"
  "(^|[ \t.])(text|title|label|toolTipText|placeholderText)[ \t]*:[ \t]*\"[^\"\\\\]|a text outside qsTr")
set(broken "")
foreach(file ${files})
  file(STRINGS ${file} lines)
  get_filename_component(name ${file} NAME)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    foreach(rule IN LISTS rules)
      string(REGEX REPLACE "\\|[^|]*$" "" pattern "${rule}")
      string(REGEX REPLACE "^.*\\|" "" what "${rule}")
      if(line MATCHES "${pattern}")
        string(APPEND broken "\n${name}:${number}: ${what}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "QML that breaks the module's rules:${broken}")
endif()
