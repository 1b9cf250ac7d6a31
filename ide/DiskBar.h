// The bar above the editor when the current tab's file was changed on disk by another program
// while the tab holds changes of its own: the user reloads the file or keeps the tab's text.
#pragma once

#include <QFrame>

class QLabel;

namespace velkaro::ide {

class TDiskBar : public QFrame {
    Q_OBJECT
  public:
    explicit TDiskBar(QWidget* parent = nullptr);
    void ShowFor(const QString& fileName); // the file's name without its folder

  signals:
    void Reload();
    void KeepMine();

  private:
    QLabel* text_;
};

} // namespace velkaro::ide
