#include "ide/QueryRunner.h"

#include <QCoreApplication>

namespace velkaro::ide {

TQueryRunner::TQueryRunner(QObject* parent) : QObject(parent) {
    // One question of each kind at a time is enough: a newer one supersedes it anyway.
    pool_.setMaxThreadCount(2);
}

TQueryRunner::~TQueryRunner() {
    pool_.waitForDone();
}

void TQueryRunner::WaitForAnswers() {
    pool_.waitForDone();
    // the watchers of the queries that ended hand their answers over as events
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace velkaro::ide
