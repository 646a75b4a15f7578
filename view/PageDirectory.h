// Which conversation pages the main window holds, as the tool windows and the
// bot ask for them.
#pragma once

#include <QString>
#include <QStringList>

namespace brevlan {

class PageDirectory {
public:
    virtual ~PageDirectory() = default;

    // The active page's caption.
    virtual QString activeCaption() const = 0;
    // Names ("TabSheet<n>") of the pages whose caption equals caption
    // exactly (letter case included), in page order.
    virtual QStringList exactCaptionPages(const QString& caption) const = 0;
    // Entries in the nick list of the named page; 0 when the page is gone.
    virtual int pageNickCount(const QString& pageName) const = 0;
};

} // namespace brevlan
