// ShownWindowFitter: puts each window it watches fully inside the available
// screen area every time the window is shown (moved in, shrunk when larger),
// for windows that show themselves wherever the toolkit or their last place
// puts them.
#pragma once

#include "view/WindowPlacement.h"

#include <QObject>

class QWidget;

class ShownWindowFitter : public QObject {
    Q_OBJECT
public:
    // area gives the available area for a window.
    explicit ShownWindowFitter(brevlan::ScreenArea area, QObject* parent = nullptr);

    // Watches window (null: nothing happens) until it is destroyed.
    void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    brevlan::ScreenArea m_area;
};
