// What the programs that play movies in Qt WebEngine set before their QApplication is made.
#pragma once

#include <QByteArray>

namespace velkaro::ide {

// Chromium's flags for this process: `flags` (the user's QTWEBENGINE_CHROMIUM_FLAGS) with
// --ignore-gpu-blocklist added (WebGL where the driver list would refuse it, as on a software GL),
// and --no-sandbox when the process runs as root, where Chromium's sandbox cannot start and the
// page would stay empty. Other users keep the sandbox.
QByteArray ChromiumFlags(const QByteArray& flags, bool root);

// Sets the flags above for this process, shares OpenGL contexts between the web view and the
// widgets, and silences Qt WebEngine's start-up report (standard error is for errors). Called
// before the QApplication is made.
void PrepareWebEngine();

} // namespace velkaro::ide
