/*
 * Keeps one replaceable handler for the process; openUrl checks the URL first, then prefers that
 * handler to the desktop's.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>

namespace brevlan {

namespace {
ShellOpenHandler& handler() {
    // Built on first use, so it is ready even during static initialisation.
    static ShellOpenHandler h;
    return h;
}
} // namespace

bool openUrl(const QUrl& url) {
    if (url.isEmpty() || !url.isValid())
        return false;
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path);
}

ShellOpenHandler setShellOpenHandler(ShellOpenHandler h) {
    ShellOpenHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

} // namespace brevlan
