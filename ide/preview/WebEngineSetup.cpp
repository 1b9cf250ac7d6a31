/*
 * Prepares the process for Qt WebEngine through its environment, an application attribute and a
 * logging rule.
 */
#include "ide/preview/WebEngineSetup.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

#include <unistd.h>

namespace velkaro::ide {

QByteArray ChromiumFlags(const QByteArray& flags, bool root) {
    // Comparing whole words keeps the flag from being added twice.
    if (!root || flags.split(' ').contains("--no-sandbox")) return flags;
    return flags.isEmpty() ? QByteArray("--no-sandbox") : flags + " --no-sandbox";
}

void PrepareWebEngine() {
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray wanted = ChromiumFlags(flags, geteuid() == 0);
    // An unchanged value is not written, so an unset variable stays unset.
    if (wanted != flags) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", wanted);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
}

} // namespace velkaro::ide
