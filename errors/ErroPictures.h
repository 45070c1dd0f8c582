// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

// The two pictures of the error window, drawn rather than shipped as files.
namespace ErroPictures {

// The whole window, 479 x 209: a frame in shades of blue, a blue band over the left third
// with the product's name in white italics, white where the message and the button sit.
QPixmap background();

// 48 x 49: a white exclamation mark on a dark-blue disc.
QPixmap warning();

} // namespace ErroPictures
