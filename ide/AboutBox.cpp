/*
 * Builds the whole about dialog in its constructor: centred labels above an OK button that
 * accepts, and so closes, the dialog.
 */
#include "ide/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velkaro::ide {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Velkaro Editor");
    auto* product = new QLabel("Velkaro Editor");
    QFont font = product->font();
    font.setBold(true);
    // Scales the default size rather than fixing one: 9 points becomes 13.5, which the
    // floating-point setter keeps.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    product->setFont(font);
    auto* release = new QLabel("Unofficial beta release");
    // The package's version, the one velkaro --version prints (both from the build's project
    // version).
    auto* version = new QLabel("Version " VELKARO_VERSION);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Adding the parentless widgets to this layout makes the dialog their owner, so they are
    // deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product, 0, Qt::AlignHCenter);
    layout->addWidget(release, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace velkaro::ide
