// Takes the picture of the editor for the README: velkaro_ide_screenshot FILE.pas OUT.png.
// Runs on a real display (Xvfb), with a settings file of its own.
#include "ide/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <Qsci/qsciscintilla.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: velkaro_ide_screenshot FILE.pas OUT.png\n";
        return 2;
    }
    QTemporaryDir settings;
    velkaro::ide::TMainForm form(settings.filePath("velkaro-ide.ini"));
    form.show();
    form.OpenStartFile({args[1]});
    form.SynEdit1->setCursorPosition(0, 0);
    form.SynEdit1->setFocus();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);
    if (!form.grab().save(args[2])) {
        QTextStream(stderr) << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
