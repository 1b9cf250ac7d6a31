/*
 * Collects what to search for and announces the wish to search, without searching itself. The
 * constructor builds the fields and wires the buttons; Find Next emits find(), and a receiver can
 * then read the choices through the getters. The setters fill the same widgets, so the widgets are
 * the only store of the choices, which survive while the dialog is hidden.
 */
#include "ide/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velkaro::ide {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find");
    text_ = new QLineEdit;
    matchCase_ = new QCheckBox("Match &case");
    wholeWord_ = new QCheckBox("Match &whole word only");
    up_ = new QRadioButton("&Up");
    down_ = new QRadioButton("&Down");
    down_->setChecked(true);

    auto* label = new QLabel("Fi&nd what:");
    label->setBuddy(text_);
    auto* direction = new QGroupBox("Direction");
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    // ActionRole leaves the dialog open, as the button box emits accepted only for accepting
    // roles.
    QPushButton* findNext = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    findNext->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(findNext, &QPushButton::clicked, this, &TFindDialog::find);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(text_, &QLineEdit::textChanged, this,
            [findNext](const QString& text) { findNext->setEnabled(!text.isEmpty()); });
    // The empty field has sent no textChanged yet, so the button's first state is set here.
    findNext->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(text_, 0, 1, 1, 2);
    grid->addWidget(matchCase_, 1, 0, 1, 2);
    grid->addWidget(wholeWord_, 2, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);
    grid->addWidget(buttons, 0, 3, 3, 1);
}

QString TFindDialog::FindText() const {
    return text_->text();
}
void TFindDialog::SetFindText(const QString& text) {
    text_->setText(text);
    text_->selectAll();
}
bool TFindDialog::MatchCase() const {
    return matchCase_->isChecked();
}
bool TFindDialog::WholeWord() const {
    return wholeWord_->isChecked();
}
bool TFindDialog::Down() const {
    return down_->isChecked();
}
void TFindDialog::SetMatchCase(bool on) {
    matchCase_->setChecked(on);
}
void TFindDialog::SetWholeWord(bool on) {
    wholeWord_->setChecked(on);
}
// The chosen button is checked instead of the other being unchecked: the checked button of an
// exclusive group ignores being unchecked.
void TFindDialog::SetDown(bool down) {
    (down ? down_ : up_)->setChecked(true);
}

} // namespace velkaro::ide
