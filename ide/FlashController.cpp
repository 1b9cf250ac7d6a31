#include "ide/FlashController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velkaro::ide {

TCompileOutcome BuildMovie(const TCompileJob& job) {
    QElapsedTimer clock;
    clock.start();
    TCompileOutcome outcome;
    outcome.Generation = job.Generation;
    outcome.MainFile = job.MainFile;
    try {
        CompileOptions options;
        options.Sources = &job.Sources;
        options.Checks = job.Checks;
        outcome.Result = CompileMovie(job.MainFile.toStdString(), job.Sources.CurrentLines(),
                                      job.Write, options);
    } catch (const CompilerException& e) {
        outcome.Error = e;
    } catch (const GeneralError& e) {
        outcome.Failure = QString::fromStdString(e.what());
        if (!e.Note.empty()) outcome.Failure += "\n" + QString::fromStdString(e.Note);
    } catch (const std::exception& e) {
        outcome.Failure = QString::fromStdString(e.what());
    }
    outcome.Milliseconds = clock.elapsed();
    return outcome;
}

TFlashController::TFlashController(TCompileSources& sources, QObject* parent)
    : QObject(parent), sources_(sources), idle_(new QTimer(this)) {
    // A zero-interval timer fires once the events waiting have been handled: a burst of typing
    // is compiled once, after its last key. It is armed by each change of the text, so nothing
    // runs while the text stays as it is.
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, &TFlashController::IdleRefresh);
    connect(&watcher_, &QFutureWatcher<TCompileOutcome>::finished, this,
            &TFlashController::BackgroundDone);
}

TFlashController::~TFlashController() {
    watcher_.waitForFinished();
}

void TFlashController::Compile() {
    MenuCompile(false);
}

void TFlashController::Run() {
    MenuCompile(true);
}

void TFlashController::MenuCompile(bool run) {
    TCompileJob job;
    job.MainFile = sources_.MainFile();
    if (job.MainFile.isEmpty()) return;
    if (running_) {
        // The movie file is written by one compile at a time, and this one is the newest.
        watcher_.waitForFinished();
        dropRunning_ = true;
    }
    job.Sources = sources_.Snapshot();
    job.Write = run;
    job.Checks = checks_;
    job.Generation = generation_;
    if (run) emit RunStarted();
    ++compileCount_;
    Report(BuildMovie(job), true, run);
}

void TFlashController::SetAutoRefresh(bool on) {
    autoRefresh_ = on;
    if (on && changed_) idle_->start();
}

void TFlashController::SourcesChanged() {
    changed_ = true;
    ++generation_;
    if (autoRefresh_) idle_->start();
}

// With Auto refresh on, a text changed since the last automatic compile is compiled, written
// and shown. The flag is the refresh's own, apart from the tabs' modified flags, which keep
// meaning "not saved". A text that failed is compiled again once it changes.
void TFlashController::IdleRefresh() {
    if (!autoRefresh_ || !changed_ || running_) return; // a running compile restarts it
    TCompileJob job;
    job.MainFile = sources_.MainFile();
    if (job.MainFile.isEmpty()) return;
    job.Sources = sources_.Snapshot();
    job.Write = true;
    job.Checks = checks_;
    job.Generation = generation_;
    changed_ = false;
    running_ = true;
    dropRunning_ = false;
    ++compileCount_;
    watcher_.setFuture(QtConcurrent::run([job = std::move(job)] { return BuildMovie(job); }));
}

void TFlashController::BackgroundDone() {
    running_ = false;
    const TCompileOutcome outcome = watcher_.result();
    // A text edited since the compile began is compiled anew; this outcome is not shown.
    if (!dropRunning_ && outcome.Generation == generation_) Report(outcome, false, false);
    dropRunning_ = false;
    if (autoRefresh_ && changed_) idle_->start();
}

void TFlashController::WaitForCompile() {
    if (!running_) return;
    watcher_.waitForFinished();
    // The watcher tells of the end through the event loop.
    while (running_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void TFlashController::Report(const TCompileOutcome& outcome, bool fromMenu, bool run) {
    if (outcome.Error) {
        emit CompileError(*outcome.Error, fromMenu);
        return;
    }
    if (!outcome.Result) {
        emit Failure(outcome.Failure, fromMenu);
        return;
    }
    const CompileResult& result = *outcome.Result;
    emit Compiled(outcome.MainFile, static_cast<qint64>(result.Movie.size()), outcome.Milliseconds);
    if (!run && fromMenu) return;
    // The preview now shows this text: it needs no automatic compile.
    if (outcome.Generation == generation_) changed_ = false;
    const QString movie = QString::fromStdString(result.OutputFile);
    if (run && usePlayer_)
        StartPlayer(movie);
    else
        emit ShowMovie(movie);
}

// A new player for every Run, started without a shell, with the movie's path as its last
// argument; it is neither waited for nor ended.
void TFlashController::StartPlayer(const QString& movie) {
    const QString player = QCoreApplication::applicationDirPath() + "/velkaro-player";
    QStringList arguments{movie};
    if (allowNetwork_) arguments.prepend("--allow-network");
    qint64 pid = 0;
    if (QProcess::startDetached(player, arguments, QString(), &pid))
        playerProcesses_.append(pid);
    else
        emit PlayerNotStarted(player);
}

} // namespace velkaro::ide
