// Takes the picture of the editor with its preview for the README:
// velkaro_preview_screenshot FILE.pas OUT.png. Runs on Xvfb without a window manager: the file is
// run, the preview docks beside the editor, and the window is photographed from the screen.
#include "ide/MainForm.h"
#include "ide/SourceEditor.h"
#include "ide/preview/SWFForm.h"
#include "tests/ide/Screenshot.h"
#include "tests/preview/WebTest.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <Qsci/qsciscintilla.h>

int main(int argc, char** argv) {
    velkaro::test::PrepareWebEngine();
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (!velkaro::test::ScreenshotArguments(args, "velkaro_preview_screenshot")) return 2;
    QTemporaryDir settings;
    velkaro::ide::TMainForm form(settings.filePath("velkaro-ide.ini"));
    form.move(0, 0);
    form.show();
    form.OpenStartFile({args[1]});
    form.Editor()->setCursorPosition(0, 0);
    form.findChild<QAction*>("btnRun")->trigger();
    velkaro::test::LetDraw(app, 500);
    // The window grew to make room for the preview: back to the screen's corner.
    form.move(0, 0);
    form.activateWindow();
    form.Editor()->setFocus();
    velkaro::test::LetDraw(app, 4000);

    // The web view draws apart from the window's own widgets: the screen shows both.
    const QRect area = form.frameGeometry();
    const QPixmap screen =
        form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return velkaro::test::SavePicture(screen, args[2]);
}
