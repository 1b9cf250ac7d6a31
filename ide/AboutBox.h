// The about box: the product line and the release line.
#pragma once

#include <QDialog>

namespace velkaro::ide {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

} // namespace velkaro::ide
