# SPDX-License-Identifier: MIT
# Installation in the GNU layout and the Debian package of it (cpack -G DEB):
#   bin/erp-host, bin/erpdb                the host and the administration tool
#   lib/<multiarch>/ven111/libven111.so    the module, in a folder of its own (only the host
#                                          loads it, with QLibrary), with the platform's shared
#                                          libraries that the host, erpdb and the module link
#   share/doc/ven111/                      README.md, CHANGELOG.md, LICENSE
# The host finds the module from its own folder through the relative path between the two,
# and the programs their libraries through relative run paths ($ORIGIN), so the same files
# work under any prefix (a scratch root, /usr/local, the package's /usr).
# GNUInstallDirs and the module's folder come before the targets (CMakeLists.txt).

# The platform's shared libraries (one session registry for the host and the module) go with
# the module; each program finds them through a run path relative to its own file.
set(VEN111_SHARED_LIBRARIES ven111_core ven111_db ven111_ui)
set_target_properties(erp-host erpdb PROPERTIES INSTALL_RPATH "$ORIGIN/${VEN111_MODULE_DIR_FROM_BIN}")
set_target_properties(ven111 ${VEN111_SHARED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS erp-host erpdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ven111 ${VEN111_SHARED_LIBRARIES} LIBRARY DESTINATION ${VEN111_INSTALL_MODULEDIR})
install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ven111)
set(CPACK_PACKAGE_VENDOR "VEN111")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "VEN111 commission report (invoiced x received) with its ERP host and database server")
set(CPACK_PACKAGE_DESCRIPTION
    "The commission report module VEN111 of an ERP desktop host (libven111.so), the host
stand-in erp-host that runs it in a window or in batch, and erpdb, which creates and
administers its database: a file of the embedded Oracle-dialect server on SQLite, or a
PostgreSQL database.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VEN111 maintainers <ven111@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the three files link come from dpkg-shlibdeps (Qt, SQLite, libpq,
# libxlsxwriter, qpdf, ...); what they only load or use by name is listed here, one
# package a line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(VEN111_RUNTIME_PACKAGES
    fonts-liberation # "Arial" in the report's layout resolves to Liberation Sans
    qt6-translations-l10n # Qt's own dialogs (print, file chooser, buttons) in the module's language
)
list(JOIN VEN111_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A PostgreSQL server for many users, LibreOffice to open exported workbooks, Qt's SQL
# drivers for the pass-through driver (QTSQL) to a real server.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-15, libreoffice-calc, libqt6sql6-psql, libqt6sql6-odbc")
include(CPack)
