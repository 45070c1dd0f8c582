// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// platform/db is a shared library, so that the host and the module it loads share one copy of
// the session and driver registries, database components and queries. Classes and functions that other
// targets use carry VEN111_DB_EXPORT; everything else stays hidden.
#if defined(VEN111_DB_LIBRARY)
#define VEN111_DB_EXPORT Q_DECL_EXPORT
#else
#define VEN111_DB_EXPORT Q_DECL_IMPORT
#endif
