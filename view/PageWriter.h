// Display lines (with formatting codes) for the main window's pages.
#pragma once

#include <QString>

namespace brevlan {

class PageWriter {
public:
    virtual ~PageWriter() = default;

    // Appends a line to the active page's view.
    virtual void addActiveLine(const QString& displayLine) = 0;
    // Appends a line to the view of the named page ("TabSheet<n>"); nothing
    // when the page is gone.
    virtual void addNamedPageLine(const QString& pageName, const QString& displayLine) = 0;
    // Appends a line to the private page with nick, which is opened when
    // there is none and made the active page.
    virtual void addPrivateLine(const QString& nick, const QString& displayLine) = 0;
};

} // namespace brevlan
