// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The desktop layer is a shared library: the host and the module it loads must share one
// application object, one message record and one active language. Classes and functions that
// other targets use carry VEN111_UI_EXPORT; everything else stays hidden.
#if defined(VEN111_UI_LIBRARY)
#define VEN111_UI_EXPORT Q_DECL_EXPORT
#else
#define VEN111_UI_EXPORT Q_DECL_IMPORT
#endif
