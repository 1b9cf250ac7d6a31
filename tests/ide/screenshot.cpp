// Takes the picture of the editor for the README: velkaro_ide_screenshot FILE.pas OUT.png.
// Runs on a real display (Xvfb), with a settings file of its own.
#include "tests/ide/Screenshot.h"
#include "ide/MainForm.h"
#include "ide/SourceEditor.h"

#include <QApplication>
#include <QTemporaryDir>

#include <Qsci/qsciscintilla.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (!velkaro::test::ScreenshotArguments(args, "velkaro_ide_screenshot")) return 2;
    QTemporaryDir settings;
    velkaro::ide::TMainForm form(settings.filePath("velkaro-ide.ini"));
    form.show();
    form.OpenStartFile({args[1]});
    form.Editor()->setCursorPosition(0, 0);
    form.Editor()->setFocus();
    velkaro::test::LetDraw(app, 1000);
    return velkaro::test::SavePicture(form.grab(), args[2]);
}
