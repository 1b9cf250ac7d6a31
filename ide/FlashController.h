// The Flash menu's work: Compile and Run, Auto refresh and Use player. The menu commands compile
// on the user-interface thread; Auto refresh compiles on a worker thread, one compile at a time,
// from a snapshot of the tabs taken when it starts: the newest text wins, and a result whose
// text has changed since is dropped. Everything else (the tabs, the editor, the preview, the
// error bar, and the choice of what is compiled and what is shown) stays on the user-interface
// thread; the compile shares nothing with it but the snapshot it is given and the result it
// hands back.
#pragma once

#include "compiler/Compile.h"
#include "ide/SourceSnapshot.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace velkaro::ide {

// What the compile commands work on; the window answers.
class TCompileSources {
  public:
    virtual ~TCompileSources() = default;
    virtual QString MainFile() const = 0; // the current tab's file; empty while it has no name
    virtual TSourceSnapshot Snapshot() const = 0; // every tab's text, now
};

// One compile: what it reads, and what came of it.
struct TCompileJob {
    QString MainFile;
    TSourceSnapshot Sources;
    bool Write = false;
    bool Checks = false;    // the movie is built with run-time checks
    quint64 Generation = 0; // the edit count of the text it reads
};

struct TCompileOutcome {
    QString MainFile;
    std::optional<CompileResult> Result;
    std::optional<CompilerException> Error;
    QString Failure; // any other error, with its note
    qint64 Milliseconds = 0;
    quint64 Generation = 0;
};

// Compiles a job (on any thread).
TCompileOutcome BuildMovie(const TCompileJob& job);

class TFlashController : public QObject {
    Q_OBJECT
  public:
    explicit TFlashController(TCompileSources& sources, QObject* parent = nullptr);
    ~TFlashController() override; // after the compile running, if any, has ended

    // "Compile" checks the current file's program; "Run" also writes the movie and shows it, in
    // the preview or, with "Use player" on, in a new stand-alone player. Both compile here and
    // now; a background compile still running is waited for, and its result dropped.
    void Compile();
    void Run();

    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool on); // switching it on compiles only a text changed since
    bool UsePlayer() const { return usePlayer_; }
    void SetUsePlayer(bool on) { usePlayer_ = on; }
    // "Run with checks": the movies written are built with run-time checks, which trace a
    // warning with its place where the program reads an undefined value.
    bool Checks() const { return checks_; }
    void SetChecks(bool on) { checks_ = on; }
    // Whether a stand-alone player lets the movie reach other servers (--allow-network).
    bool AllowNetwork() const { return allowNetwork_; }
    void SetAllowNetwork(bool on) { allowNetwork_ = on; }

    // A source was edited (typed in, or read anew from its file): with Auto refresh on it is
    // compiled once the events waiting have been handled, so a burst of typing compiles once.
    void SourcesChanged();

    int CompileCount() const { return compileCount_; } // compiles begun since the start
    bool ChangedSinceRefresh() const { return changed_; }
    bool Compiling() const { return running_; } // a background compile is running
    // Waits until the background compile, if any, has ended and its outcome has been handled.
    void WaitForCompile();
    const QList<qint64>& PlayerProcesses() const { return playerProcesses_; }

  signals:
    void Compiled(const QString& file, qint64 bytes, qint64 milliseconds);
    // A compile error: from a menu command the window goes to its place; from Auto refresh it
    // only shows the message.
    void CompileError(const CompilerException& error, bool fromMenu);
    void Failure(const QString& text, bool fromMenu);
    void RunStarted();                    // a Run begins: the Output pane is cleared
    void ShowMovie(const QString& movie); // in the preview
    void PlayerNotStarted(const QString& player);

  private:
    void MenuCompile(bool run);
    void IdleRefresh();
    void BackgroundDone();
    void Report(const TCompileOutcome& outcome, bool fromMenu, bool run);
    void StartPlayer(const QString& movie);

    TCompileSources& sources_;
    bool autoRefresh_ = false;
    bool usePlayer_ = false;
    bool allowNetwork_ = false;
    bool checks_ = false;
    bool changed_ = false;   // the text changed since the last automatic compile or Run
    quint64 generation_ = 0; // edits counted since the start
    int compileCount_ = 0;
    bool running_ = false;     // a background compile is running
    bool dropRunning_ = false; // its outcome is not shown (a menu command came first)
    QTimer* idle_;
    QFutureWatcher<TCompileOutcome> watcher_;
    QList<qint64> playerProcesses_;
};

} // namespace velkaro::ide
