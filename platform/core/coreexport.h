// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// platform/core is a shared library, so that the host and the module it loads share one copy of
// number and date formats, variant conversions and the error type. Classes and functions that other targets
// use carry VEN111_CORE_EXPORT; everything else stays hidden.
#if defined(VEN111_CORE_LIBRARY)
#define VEN111_CORE_EXPORT Q_DECL_EXPORT
#else
#define VEN111_CORE_EXPORT Q_DECL_IMPORT
#endif
