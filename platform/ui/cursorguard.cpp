// SPDX-License-Identifier: MIT
#include "cursorguard.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

CursorGuard::CursorGuard(Shape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape == SqlWait ? Qt::BusyCursor : Qt::WaitCursor));
}

CursorGuard::~CursorGuard()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
