// Fitting a window into the available screen area: moved the shortest way
// in, shrunk when larger (never below its minimum), the title bar kept
// reachable when even the minimum is too large; windows that show themselves
// fitted at every showing.
#include "view/ShownWindowFitter.h"
#include "view/WindowPlacement.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, WindowsAreMovedAndShrunkIntoTheArea) {
    const QRect area(0, 0, 800, 600);
    const QMargins frame(2, 30, 2, 2); // a title bar above, thin borders
    struct Case {
        const char* what;
        QRect geometry;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"inside stays", {100, 100, 300, 200}, {}, {100, 100, 300, 200}},
        {"title bar above the screen", {200, -55, 300, 200}, {}, {200, 30, 300, 200}},
        {"off the right and bottom", {700, 500, 300, 200}, {}, {498, 398, 300, 200}},
        {"taller than the screen", {180, -55, 440, 860}, {100, 100}, {180, 30, 440, 568}},
        {"wider and taller", {-50, -50, 1000, 900}, {}, {2, 30, 796, 568}},
        {"minimum too large", {300, 300, 900, 700}, {900, 700}, {2, 30, 900, 700}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brevlan::fittedGeometry(c.geometry, frame, c.minimum, area), c.fitted) << c.what;
}

TEST(WindowPlacement, AnAreaOfAnotherOriginIsRespected) {
    // A second screen to the right, a panel along its top.
    const QRect area(1920, 40, 1280, 984);
    EXPECT_EQ(brevlan::fittedGeometry({10, 10, 400, 300}, {}, {}, area), QRect(1920, 40, 400, 300));
    EXPECT_EQ(brevlan::fittedGeometry({10, 10, 400, 300}, {}, {}, QRect()), QRect(10, 10, 400, 300))
        << "no known area: left as it is";
}

// A watched window is fitted each time it is shown, wherever it was put.
TEST(ShownWindowFitter, FitsTheWindowAtEveryShowing) {
    const QRect area(0, 0, 800, 600);
    ShownWindowFitter fitter([&](const QWidget*) { return area; });
    QWidget window;
    fitter.watch(&window);
    fitter.watch(nullptr);
    window.resize(300, 700);
    const QPoint places[] = {{700, 500}, {-100, -100}};
    for (const QPoint& at : places) {
        window.move(at);
        window.show();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << at.x();
        window.hide();
    }
    EXPECT_EQ(window.frameGeometry().height(), 600) << "shrunk to the area";
}

} // namespace
