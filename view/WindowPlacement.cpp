#include "view/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace brevlan {

QRect availableScreenArea(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect fittedGeometry(const QRect& geometry, const QMargins& frame, const QSize& minimum,
                     const QRect& area) {
    if (area.isEmpty())
        return geometry;
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int width =
        std::max(minimum.width(), std::min(geometry.width(), area.width() - frameWidth));
    const int height =
        std::max(minimum.height(), std::min(geometry.height(), area.height() - frameHeight));
    // The frame's outer corner, moved in from the right and bottom first so
    // that a window too large for the area keeps its title bar reachable.
    int left = geometry.x() - frame.left();
    int top = geometry.y() - frame.top();
    left = std::max(area.left(), std::min(left, area.right() + 1 - (width + frameWidth)));
    top = std::max(area.top(), std::min(top, area.bottom() + 1 - (height + frameHeight)));
    return QRect(left + frame.left(), top + frame.top(), width, height);
}

void fitIntoArea(QWidget* window, const QRect& area) {
    if (!window)
        return;
    const QRect frameRect = window->frameGeometry();
    const QRect inner = window->geometry();
    // Before the window is first shown its frame is not known yet.
    const QMargins frame(inner.left() - frameRect.left(), inner.top() - frameRect.top(),
                         frameRect.right() - inner.right(), frameRect.bottom() - inner.bottom());
    const QRect fitted = fittedGeometry(inner, frame, window->minimumSize(), area);
    if (fitted.size() != inner.size())
        window->resize(fitted.size());
    if (fitted.topLeft() != inner.topLeft())
        window->move(fitted.left() - frame.left(), fitted.top() - frame.top());
}

} // namespace brevlan
