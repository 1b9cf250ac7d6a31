// The outline of the current file (Ctrl+Shift+O): its classes with their members, routines,
// variables, constants and types in a list over the editor, narrowed by what is typed in the
// line above it; Enter or a click goes to the declaration chosen.
#pragma once

#include "compiler/Query.h"

#include <QFrame>

#include <vector>

class QLineEdit;
class QListWidget;

namespace velkaro::ide {

class TOutlinePopup : public QFrame {
    Q_OBJECT
  public:
    explicit TOutlinePopup(QWidget* parent = nullptr);

    // Shows the entries over the top of `over`, the filter empty and the first entry chosen.
    void Show(const std::vector<OutlineEntry>& outline, QWidget* over);
    // The entries shown now, as they read.
    QStringList Shown() const;
    QLineEdit* Filter() const { return filter_; }

  signals:
    void Chosen(int line, int column); // of the declaration, from 1, in the file's bytes

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        QString text;
        QString name; // what the filter looks at
        int line, column;
    };
    void Refill();
    void Choose();

    QLineEdit* filter_;
    QListWidget* list_;
    std::vector<Entry> entries_;
};

} // namespace velkaro::ide
