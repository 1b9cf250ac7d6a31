// velkaro-ide [FILE]: the editor. Opens FILE, or else the most recent remembered file.
#include "ide/MainForm.h"
#include "ide/RecentFiles.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name locates the user's configuration folder; no display name is set, so captions
    // stay exactly as the window sets them.
    QCoreApplication::setApplicationName("velkaro-ide");
    velkaro::ide::TMainForm form(velkaro::ide::SettingsFilePath());
    form.show();
    form.OpenStartFile(app.arguments().mid(1));
    return app.exec();
}
