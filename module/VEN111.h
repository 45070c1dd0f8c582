// SPDX-License-Identifier: MIT
#pragma once

// The three procedures that the VEN111 module exports to the ERP host, and the host's side of
// the contract. The host, on its user-interface thread and with its QApplication running:
//   1. loads the library (the module creates its global instances while it loads);
//   2. writes its connection parameters as "*BDE*NAME" rows into kavra.kavra_session, on the
//      connection whose handle it hands over next;
//   3. calls DBSync once with the handle of that connection, registered in the session
//      "Default" of the data layer;
//   4. calls Ex_F_RComissoesFaturamentoLiquidacao each time the user opens the report;
//   5. calls LibExit once, then unloads the library; nothing else is called after LibExit.
// None of them catches exceptions: failures reach the host as C++ exceptions derived from
// core::Error (db::DatabaseError for the server's), so the host must be built with the same
// C++ runtime.

#include <cstdint>

// On 32-bit x86 the exports take their first three arguments in EAX, EDX and ECX, the
// register convention of the ERP's desktop platform; elsewhere the plain C convention.
#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#define VEN111_CALL __attribute__((regparm(3)))
#else
#define VEN111_CALL
#endif

#if defined(VEN111_MODULE_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define VEN111_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define VEN111_MODULE_EXPORT
#endif

extern "C" {

// Adopts the host's connection, reads and deletes the session parameters, sets the language
// and installs the exception event. The first and third arguments are ignored.
VEN111_MODULE_EXPORT void VEN111_CALL DBSync(std::uintptr_t reserved1, void *DatabaseHandle,
                                             std::uintptr_t reserved3);

// Opens the report window; `Modal` is one byte, any non-zero value meaning true. The first
// argument is ignored.
VEN111_MODULE_EXPORT void VEN111_CALL Ex_F_RComissoesFaturamentoLiquidacao(std::uintptr_t reserved,
                                                                           unsigned char Modal);

// Frees the module's global instances; a second call does nothing.
VEN111_MODULE_EXPORT void VEN111_CALL LibExit();

} // extern "C"

// The exports as a host resolves them.
typedef void(VEN111_CALL *DBSyncProc)(std::uintptr_t, void *, std::uintptr_t);
typedef void(VEN111_CALL *ExFRComissoesFaturamentoLiquidacaoProc)(std::uintptr_t, unsigned char);
typedef void(VEN111_CALL *LibExitProc)();
