#include "ide/preview/WebEngineSetup.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

#include <unistd.h>

namespace velkaro::ide {

QByteArray ChromiumFlags(const QByteArray& flags, bool root) {
    const QList<QByteArray> given = flags.split(' ');
    QByteArray out = flags;
    auto add = [&](const QByteArray& flag) {
        if (!given.contains(flag)) out = out.isEmpty() ? flag : out + " " + flag;
    };
    // WebGL is allowed where Chromium's list of graphics drivers refuses it (a software GL, as
    // on a machine without a graphics processor): Ruffle's renderer that draws filters and blend
    // modes needs it.
    add("--ignore-gpu-blocklist");
    if (root) add("--no-sandbox");
    return out;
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
