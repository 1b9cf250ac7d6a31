/*
 * A warning strip that starts hidden, appears through ShowFor and turns its button clicks into
 * signals; a click does not itself hide it.
 */
#include "ide/DiskBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velkaro::ide {

TDiskBar::TDiskBar(QWidget* parent) : QFrame(parent) {
    setObjectName("DiskBar");
    // The object name limits the colours to this bar: a plain QFrame selector would also match the
    // label, since QLabel derives from QFrame.
    setStyleSheet("QFrame#DiskBar { background: #fff3c4; color: black; }");
    text_ = new QLabel;
    text_->setObjectName("DiskBarText");
    auto* reload = new QPushButton("&Reload");
    reload->setObjectName("DiskReload");
    auto* keep = new QPushButton("&Keep mine");
    keep->setObjectName("DiskKeepMine");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(text_, 1);
    layout->addWidget(reload);
    layout->addWidget(keep);
    connect(reload, &QPushButton::clicked, this, &TDiskBar::Reload);
    connect(keep, &QPushButton::clicked, this, &TDiskBar::KeepMine);
    hide();
}

void TDiskBar::ShowFor(const QString& fileName) {
    text_->setText(fileName + " changed on disk: Reload it, or keep your changes?");
    show();
}

} // namespace velkaro::ide
