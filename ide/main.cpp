// velkaro-ide [FILE]: the editor. Opens FILE, or else the most recent remembered file.
#include "ide/MainForm.h"
#include "ide/RecentFiles.h"
#include "ide/preview/SWFForm.h"
#include "ide/preview/WebEngineSetup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    // The preview's Qt WebEngine, set up before the application is made (as root, without
    // Chromium's sandbox, which cannot start there).
    velkaro::ide::PrepareWebEngine();
    QApplication app(argc, argv);
    // The name locates the user's configuration folder; no display name is set, so captions
    // stay exactly as the window sets them.
    QCoreApplication::setApplicationName("velkaro-ide");
    velkaro::ide::TMainForm form(velkaro::ide::SettingsFilePath());
    form.show();
    form.OpenStartFile(app.arguments().mid(1));
    // The preview's player page is made once the window is up, so that the first Run is quick.
    QTimer::singleShot(0, form.Preview(), &velkaro::ide::TSWFForm::Prepare);
    return app.exec();
}
