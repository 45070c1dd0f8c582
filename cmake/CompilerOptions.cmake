# SPDX-License-Identifier: MIT
# Warnings and Qt definitions shared by every target of the project.
add_library(ven111_options INTERFACE)
add_library(ven111::options ALIAS ven111_options)
target_compile_options(ven111_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)
target_compile_definitions(ven111_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
