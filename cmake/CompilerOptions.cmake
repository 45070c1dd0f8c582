# SPDX-License-Identifier: MIT
# Warnings and Qt definitions shared by every target of the project.
add_library(ven111_warnings INTERFACE)
target_compile_options(ven111_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>)
# GNU-unique symbols (inline statics, some template members) would make the module's shared
# library impossible to unload; the host unloads it and may load it again.
target_compile_options(ven111_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
target_compile_definitions(ven111_warnings INTERFACE
  QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)

# Product code: every text is a QString on purpose.
add_library(ven111_options INTERFACE)
add_library(ven111::options ALIAS ven111_options)
target_link_libraries(ven111_options INTERFACE ven111_warnings)
target_compile_definitions(ven111_options INTERFACE QT_NO_CAST_FROM_ASCII)

# Tests: string literals may stand for QString (case tables read better), other char
# pointers may not.
add_library(ven111_test_options INTERFACE)
add_library(ven111::test_options ALIAS ven111_test_options)
target_link_libraries(ven111_test_options INTERFACE ven111_warnings)
target_compile_definitions(ven111_test_options INTERFACE QT_RESTRICTED_CAST_FROM_ASCII)

# CI builds with warnings as errors, so that a warning never lands; a developer's build only
# shows them.
option(VEN111_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(VEN111_WARNINGS_AS_ERRORS)
  target_compile_options(ven111_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror>)
endif()
