// Takes the picture of the editor with its preview for the README:
// velkaro_preview_screenshot FILE.pas OUT.png. Runs on Xvfb without a window manager: the main
// window and the preview are placed side by side and the screen is photographed.
#include "ide/MainForm.h"
#include "ide/preview/SWFForm.h"
#include "tests/preview/WebTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>

#include <Qsci/qsciscintilla.h>

int main(int argc, char** argv) {
    velkaro::test::PrepareWebEngine();
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: velkaro_preview_screenshot FILE.pas OUT.png\n";
        return 2;
    }
    QTemporaryDir settings;
    velkaro::ide::TMainForm form(settings.filePath("velkaro-ide.ini"));
    form.move(0, 0);
    form.show();
    form.OpenStartFile({args[1]});
    form.SynEdit1->setCursorPosition(0, 0);
    form.btnRun->trigger();
    form.SWFForm->move(form.frameGeometry().right() + 8, 0);
    form.activateWindow();
    form.SynEdit1->setFocus();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 4000)
        app.processEvents(QEventLoop::AllEvents, 50);

    // The two windows on a plain background, cut from the screen.
    const QRect area = form.frameGeometry().united(form.SWFForm->frameGeometry());
    const QPixmap screen = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (!screen.save(args[2])) {
        QTextStream(stderr) << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
