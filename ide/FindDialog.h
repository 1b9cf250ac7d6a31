// The find dialog: the text to look for, match case, whole words and the direction. It stays
// open beside the editor; each "Find Next" asks the window to search.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace velkaro::ide {

class TFindDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    bool WholeWord() const;
    bool Down() const;
    void SetMatchCase(bool on);
    void SetWholeWord(bool on);
    void SetDown(bool down);

  signals:
    void find();

  private:
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QRadioButton* up_;
    QRadioButton* down_;
};

} // namespace velkaro::ide
