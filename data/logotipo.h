// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The company logo as the ERP stores it: a Windows bitmap file, possibly behind an 8-byte
// header (16-bit count 1, 16-bit type 0x0100, 32-bit size of what follows; little endian),
// which is skipped only when all three fields match. Anything that is not a Windows bitmap
// gives a null image. Safe on any byte string.
QImage decodificaLogotipo(const QByteArray &bytes);

// Whether `bytes` begin with that header.
bool temCabecalhoLogotipo(const QByteArray &bytes);
