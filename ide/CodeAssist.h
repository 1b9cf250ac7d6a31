// Code intelligence in the editor, from the compiler's queries (compiler/Query.h): the list of
// names that may be written at the caret (after '.' by itself, or Ctrl+Space), narrowed as one
// types, each with its kind and type, inserted by Enter or Tab; the call tip of the call being
// typed with its current parameter marked (after '(' and ','); the declaration of a word (F12,
// Ctrl+click), opening its unit's tab, and the way back (Alt+Left); the declaration and its
// comment when the mouse rests on a word; the file's outline (Ctrl+Shift+O). The queries run
// off the user-interface thread (TQueryRunner) on a snapshot of the tabs.
#pragma once

#include "compiler/Query.h"
#include "ide/FlashController.h"
#include "ide/QueryRunner.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>


namespace velkaro::ide {

class TOutlinePopup;
class TSourceEditor;

class TCodeAssist : public QObject {
    Q_OBJECT
  public:
    // Opens the file's tab (when it is not the current one) and puts the caret at the line and
    // the column, both from 1, the column in the bytes of the file as the compiler counts it.
    using GoToFunction = std::function<void(const QString& file, int line, int column)>;

    TCodeAssist(TSourceEditor* editor, TCompileSources& sources, GoToFunction goTo,
                QObject* parent = nullptr);

    void Complete();        // the names that may be written at the caret
    void ShowSignature();   // the call tip of the call the caret is in
    void GoToDeclaration(); // of the word at the caret
    void GoBack();          // to where the last jump started
    void ShowOutline();
    // What a pause of the mouse at a position of the text shows, at a point of the editor.
    void HoverAt(long position, QPoint where);

    // What is shown now (the tests read it).
    bool ListShown() const;
    const QStringList& ListNames() const { return shownNames_; }
    bool CallTipShown() const;
    const QString& CallTip() const { return callTip_; }
    QString CallTipHighlight() const; // the part of the tip marked as the current parameter
    const QString& HoverText() const { return hoverText_; }
    int HistoryDepth() const { return static_cast<int>(history_.size()); }
    TQueryRunner& Queries() { return *runner_; }
    TOutlinePopup* Outline() const { return outline_; }

  signals:
    void Message(const QString& text); // for the status bar

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // Ctrl+click

  private:
    struct Place {
        QString file;
        int line;
        int column;
    };
    // The query input for a position of the editor's text, with the tabs it reads kept alive.
    QueryInput InputAt(long position, std::shared_ptr<const OpenSources>& sources) const;
    Place CaretPlace() const;
    long Caret() const;
    long WordStartBefore(long position) const;
    std::string TextBetween(long from, long to) const;
    void CharAdded(int character);
    void TextChanged();
    void ShowList();
    void ListChosen(int id, const QString& text);
    void CancelList();
    void RegisterKindImages();

    TSourceEditor* editor_;
    TCompileSources& sources_;
    GoToFunction goTo_;
    TQueryRunner* runner_;
    TOutlinePopup* outline_;
    QTimer* refilter_;

    std::vector<Candidate> candidates_;
    long wordStart_ = -1; // where the word the list completes starts
    QStringList shownNames_;
    std::map<QString, QString> nameOfItem_; // a list item as shown, and the name it inserts
    bool inserting_ = false;
    QString callTip_;
    int highlightStart_ = 0;
    int highlightEnd_ = 0;
    QString hoverText_;
    std::vector<Place> history_;
};

} // namespace velkaro::ide
