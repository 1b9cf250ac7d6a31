// The Problems pane: the last compile's error, with its file, line and column, and each of its
// notes on a line of its own. A click on a line goes to its place. The lines stay until a
// compile succeeds.
#pragma once

#include "compiler/Compile.h"

#include <QTreeWidget>

namespace velkaro::ide {

class TProblemsPane : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TProblemsPane(QWidget* parent = nullptr);

    void ShowError(const CompilerException& error);
    void ClearProblems();
    bool HasError() const { return topLevelItemCount() > 0; }
    // Goes to the error's place (Go to error): answers false when there is none.
    bool GoToError();

  signals:
    // A problem line was chosen: its file, line and column (both from 1).
    void GoTo(const QString& file, int line, int column);

  private:
    void Choose(QTreeWidgetItem* item);
};

} // namespace velkaro::ide
