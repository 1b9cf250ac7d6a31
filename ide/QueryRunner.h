// The compiler's queries for the editor (compiler/Query.h), run off the user-interface thread.
// A query is given a copy of everything it reads and runs on a worker thread; the user-interface
// thread waits for it at most one frame, so a quick answer is there at once, as if the query had
// run on it, and a slow one comes when it is done. Each kind of question is a channel: an answer
// comes back only while no newer question of its channel was asked (a stale answer is dropped).
#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <functional>

namespace velkaro::ide {

class TQueryRunner : public QObject {
    Q_OBJECT
  public:
    enum Channel { Completion, Signature, Declaration, Hover, Outline, Channels };
    static constexpr int FrameMs = 16; // the longest the user-interface thread waits

    explicit TQueryRunner(QObject* parent = nullptr);
    ~TQueryRunner() override; // after the queries running have ended

    // Runs work on a worker thread, then done with its answer on this object's thread, unless
    // another question of the channel was asked or dropped since. A work that fails answers a
    // default Answer.
    template <class Answer>
    void Ask(Channel channel, std::function<Answer()> work, std::function<void(const Answer&)> done);
    // The answer on its way on the channel is not wanted any more.
    void Drop(Channel channel) { ++asked_[channel]; }
    // Waits until every query has ended and its answer has been handled (for tests).
    void WaitForAnswers();
    int Asked(Channel channel) const { return static_cast<int>(asked_[channel]); }

  private:
    std::array<quint64, Channels> asked_{};
    QThreadPool pool_;
};

template <class Answer>
void TQueryRunner::Ask(Channel channel, std::function<Answer()> work,
                       std::function<void(const Answer&)> done) {
    const quint64 ticket = ++asked_[channel];
    QFuture<Answer> future = QtConcurrent::run(&pool_, [work = std::move(work)]() -> Answer {
        try {
            return work();
        } catch (...) {
            return Answer{};
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (!future.isFinished() && waited.elapsed() < FrameMs)
        QThread::usleep(200);
    if (future.isFinished()) {
        if (ticket == asked_[channel]) done(future.result());
        return;
    }
    auto* watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, channel, ticket, done] {
        if (ticket == asked_[channel]) done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

} // namespace velkaro::ide
