// Where a top-level window goes on the screen: fully inside the available
// area (the screen less its panels), shrunk to it when it is larger.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace brevlan {

// The available area of the screen a window is on (tests give a small one).
using ScreenArea = std::function<QRect(const QWidget* window)>;

// The screen's own available area.
QRect availableScreenArea(const QWidget* window);

// The geometry (without the frame) that puts a window of geometry, whose
// frame adds frame around it, fully inside area: a window larger than the
// area shrinks to it (not below minimum), then moves the shortest way in.
// A window that cannot shrink enough keeps its top-left corner inside.
QRect fittedGeometry(const QRect& geometry, const QMargins& frame, const QSize& minimum,
                     const QRect& area);

// Resizes and moves window so that it lies inside area.
void fitIntoArea(QWidget* window, const QRect& area);

} // namespace brevlan
