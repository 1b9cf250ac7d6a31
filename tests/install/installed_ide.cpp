// The editor's window as the installed velkaro-ide makes it, run from an installed tree: the
// install tests copy this program into the tree's bin/ folder, beside velkaro-ide, so that it
// finds the units and Ruffle as velkaro-ide does there. It opens FILE.pas, runs it in the
// preview and prints, one a line:
//   trace: LINE        each line the movie traced
//   ruffle: loaded     once the preview page has Ruffle and has loaded the movie
//   about: TEXT        the about box's version line
// It exits 0 once the movie has traced EXPECTED, 1 (saying why) when it has not within a
// minute or when something is missing.
//
//   installed_ide SETTINGS.ini FILE.pas EXPECTED
#include "ide/AboutBox.h"
#include "ide/MainForm.h"
#include "ide/preview/RuffleView.h"
#include "ide/preview/SWFForm.h"
#include "ide/preview/WebEngineSetup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>

using namespace velkaro::ide;

namespace {

void Print(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int Fail(const QString& why) {
    std::fprintf(stderr, "installed_ide: %s\n", why.toUtf8().constData());
    return 1;
}

// The window without its questions: a failure is printed, not shown in a box.
class CheckedForm : public TMainForm {
  public:
    using TMainForm::TMainForm;
    QStringList Failures;
    void ShowFailure(const QString& text) override { Failures << text; }
    void ShowMessage(const QString& text) override { Failures << text; }
    QMessageBox::StandardButton AskSaveFile() override { return QMessageBox::No; }
};

} // namespace

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) return Fail("usage: installed_ide SETTINGS.ini FILE.pas EXPECTED");

    TAboutBox about;
    for (const QLabel* label : about.findChildren<QLabel*>())
        if (label->text().startsWith("Version ")) Print("about: " + label->text());

    CheckedForm form(args[1]);
    form.show();
    form.OpenStartFile({args[2]});
    if (form.FileName().isEmpty()) return Fail("cannot open " + args[2]);
    form.findChild<QAction*>("btnRun")->trigger();
    if (!form.Failures.isEmpty()) return Fail(form.Failures.join("; "));
    const QLabel* errorBar = form.findChild<QLabel*>("lbError");
    if (!errorBar->isHidden()) return Fail("compile error: " + errorBar->text());

    RuffleView* view = form.Preview()->FFlash();
    if (!view->Problem().isEmpty()) return Fail(view->Problem());
    QElapsedTimer clock;
    clock.start();
    while (!form.OutputText().contains(args[3]) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const QString& line : form.OutputText())
        Print("trace: " + line);
    if (view->Ready() && view->ShownId() > 0) Print("ruffle: loaded");
    if (!form.OutputText().contains(args[3]))
        return Fail("the movie did not trace " + args[3] + " within a minute");
    return 0;
}
