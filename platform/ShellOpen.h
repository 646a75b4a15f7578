// Opening a link or a file with the system's handler (the desktop's browser,
// text viewer, ...). The target is always passed as a URL, never to a shell.
// Tests replace the handler to observe what would be opened.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace brevlan {

using ShellOpenHandler = std::function<bool(const QUrl&)>;

// Opens url with the system's handler (QDesktopServices::openUrl unless a
// handler was set); returns whether it was handed over. An empty or invalid
// URL is not opened.
bool openUrl(const QUrl& url);

// A local file as a URL for openUrl.
QUrl fileUrl(const QString& path);

// Replaces the handler; an empty handler restores the system's. Returns the
// previous handler.
ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler);

} // namespace brevlan
