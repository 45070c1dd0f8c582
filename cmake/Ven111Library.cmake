# SPDX-License-Identifier: MIT
# ven111_add_library(<name> STATIC|SHARED
#                    [INCLUDE_AS <prefix>] [EXPORTS <macro-define>]
#                    SOURCES <files...> [PUBLIC <targets...>] [PRIVATE <targets...>])
#
# Makes the target ven111_<name> with its alias ven111::<name>, built with the project's
# options. Its users see one include root and nothing beside it:
#   - INCLUDE_AS db: they write "db/query.h". The root is a folder of the build tree holding
#     one link, db -> this folder, so no sibling library's headers come along with it.
#   - without INCLUDE_AS: they write the bare header name ("C_Print_Form5.h"); the root is
#     this folder itself.
# EXPORTS names the definition that the library's export header tests to tell building the
# library from using it (VEN111_DB_LIBRARY); with it, only what carries the export macro
# leaves a shared library.
function(ven111_add_library name kind)
  cmake_parse_arguments(L "" "INCLUDE_AS;EXPORTS" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target ven111_${name})
  add_library(${target} ${kind} ${L_SOURCES})
  add_library(ven111::${name} ALIAS ${target})

  if(L_INCLUDE_AS)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    get_filename_component(link ${root}/${L_INCLUDE_AS} ABSOLUTE)
    get_filename_component(linkParent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${linkParent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  endif()

  if(L_EXPORTS)
    target_compile_definitions(${target} PRIVATE ${L_EXPORTS})
  endif()
  target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} ven111::options)
endfunction()
