// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The small pictures of the preview window's buttons, drawn rather than shipped as files.
namespace PreviewPictures {

enum class Kind { Exit, Print, First, Prior, Next, Last, Export, Find, Outline };

QIcon icon(Kind kind);

} // namespace PreviewPictures
