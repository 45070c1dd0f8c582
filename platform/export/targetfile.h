// SPDX-License-Identifier: MIT
#pragma once

#include "exporterror.h"

#include "core/wholefile.h"

#include <QString>

#include <memory>

namespace exporting {

// The file an export writes is a core::WholeFile: it replaces the target only once complete,
// and a failure anywhere leaves the target as it was and nothing beside it. These give its
// failures the export's words (ExportError, with what the user can do).

// Raises ExportError (TargetFolder) when the path names no file, its folder is missing, or
// the folder cannot take a new file; nothing has been written then.
std::unique_ptr<core::WholeFile> openTarget(const QString &targetPath,
                                            core::WholeFile::Mode mode = core::WholeFile::Mode::Replace);

// What the user reads when the target at `targetPath` could not be made, written or put in
// place.
ExportError targetError(const core::WholeFile::Failure &failure, const QString &targetPath);

// Runs `step` on the target, raising its failures as targetError().
template <class Step> void onTarget(const QString &targetPath, Step &&step)
{
    try {
        step();
    } catch (const core::WholeFile::Failure &failure) {
        throw targetError(failure, targetPath);
    }
}

} // namespace exporting
