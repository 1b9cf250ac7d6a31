// The about box: the product line, the release line and the package version.
#pragma once

#include <QDialog>

namespace velkaro::ide {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

} // namespace velkaro::ide
