#include "ide/CodeAssist.h"

#include "compiler/Files.h"
#include "ide/OutlinePopup.h"
#include "ide/SourceEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace velkaro::ide {

namespace {

using Sci = QsciScintillaBase;

constexpr int ListId = 1;           // the user list of names
constexpr char ItemSeparator = '\n'; // between the list's items
constexpr char ImageSeparator = '\x1F';
constexpr int DwellMs = 500;         // a pause of the mouse this long shows the hover
constexpr int TipBorder = 16;        // a call tip's frame and margins, in pixels

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The picture of each kind in the list: a letter on a colour.
struct KindLook {
    CandidateKind kind;
    const char* letter;
    QColor colour;
};
const KindLook Looks[] = {
    {CandidateKind::Keyword, "k", QColor(0x80, 0x80, 0x80)},
    {CandidateKind::Variable, "v", QColor(0x2E, 0x7D, 0x32)},
    {CandidateKind::Field, "f", QColor(0x00, 0x89, 0x7B)},
    {CandidateKind::Constant, "c", QColor(0x6A, 0x1B, 0x9A)},
    {CandidateKind::Parameter, "p", QColor(0x55, 0x8B, 0x2F)},
    {CandidateKind::Property, "P", QColor(0x00, 0x83, 0x8F)},
    {CandidateKind::Routine, "r", QColor(0xE6, 0x51, 0x00)},
    {CandidateKind::Method, "m", QColor(0xC6, 0x28, 0x28)},
    {CandidateKind::Constructor, "C", QColor(0xAD, 0x14, 0x57)},
    {CandidateKind::Class, "T", QColor(0x15, 0x65, 0xC0)},
    {CandidateKind::Type, "t", QColor(0x45, 0x5A, 0x64)},
};

int ImageOf(CandidateKind kind) {
    return static_cast<int>(kind) + 1;
}

// What the list shows after a name: a routine's parameters and result, a value's type; a long
// parameter list is cut (the call tip shows it whole).
QString ShortDetail(const Candidate& c) {
    constexpr int Longest = 56;
    QString detail = QString::fromStdString(c.Detail);
    switch (c.Kind) {
    case CandidateKind::Routine:
    case CandidateKind::Method:
    case CandidateKind::Constructor: {
        const int open = detail.indexOf('(');
        if (open >= 0) detail = detail.mid(open);
        break;
    }
    case CandidateKind::Keyword: return "keyword";
    default: break;
    }
    if (detail.size() > Longest) detail = detail.left(Longest - 1) + QChar(0x2026);
    return detail;
}

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

int CharactersIn(const std::string& utf8) {
    int n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A call tip's label on one line when it is narrower than `room` pixels (as `width` measures a
// line), else broken after each parameter with the ones after the first indented; the places of
// the parameters in it follow.
struct TipLabel {
    std::string Text;
    std::vector<std::pair<size_t, size_t>> Parameters;
};
TipLabel FitLabel(const CallSignature& call, const std::function<long(const std::string&)>& width,
                  long room) {
    TipLabel tip{call.Label, call.Parameters};
    if (call.Parameters.size() < 2 || width(call.Label) < room) return tip;
    tip.Text.clear();
    tip.Parameters.clear();
    size_t copied = 0;
    for (size_t i = 0; i < call.Parameters.size(); ++i) {
        const auto [offset, length] = call.Parameters[i];
        std::string between = call.Label.substr(copied, offset - copied);
        if (i > 0) {
            while (!between.empty() && between.back() == ' ')
                between.pop_back();
            between += "\n    ";
        }
        tip.Text += between;
        tip.Parameters.emplace_back(tip.Text.size(), length);
        tip.Text += call.Label.substr(offset, length);
        copied = offset + length;
    }
    tip.Text += call.Label.substr(copied);
    return tip;
}

// A comment broken between words into lines narrower than `room` pixels, where it can be.
std::string WrapWords(const std::string& text, const std::function<long(const std::string&)>& width,
                      long room) {
    std::string wrapped, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && width(line + " " + word) >= room) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return wrapped + line;
}

} // namespace

TCodeAssist::TCodeAssist(TSourceEditor* editor, TCompileSources& sources, GoToFunction goTo,
                         QObject* parent)
    : QObject(parent), editor_(editor), sources_(sources), goTo_(std::move(goTo)),
      runner_(new TQueryRunner(this)), outline_(new TOutlinePopup(editor)),
      refilter_(new QTimer(this)) {
    RegisterKindImages();
    editor_->SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, static_cast<long>(ItemSeparator));
    editor_->SendScintilla(Sci::SCI_AUTOCSETTYPESEPARATOR, static_cast<long>(ImageSeparator));
    editor_->SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, 1);
    editor_->SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_CUSTOM);
    editor_->SendScintilla(Sci::SCI_AUTOCSETMAXHEIGHT, 12);
    editor_->SendScintilla(Sci::SCI_AUTOCSETCANCELATSTART, 0L);
    // The list is narrowed here, once the editor has taken each character (refilter_): Scintilla's
    // own choosing by the characters typed after the list opened must not close it first.
    editor_->SendScintilla(Sci::SCI_AUTOCSETAUTOHIDE, 0L);
    refilter_->setSingleShot(true);
    refilter_->setInterval(0);
    connect(refilter_, &QTimer::timeout, this, &TCodeAssist::ShowList);
    editor_->SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, DwellMs);
    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &TCodeAssist::CharAdded);
    connect(editor_, &QsciScintilla::textChanged, this, &TCodeAssist::TextChanged);
    connect(editor_, &QsciScintilla::userListActivated, this, &TCodeAssist::ListChosen);
    connect(editor_, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this](int position, int x, int y) { HoverAt(position, QPoint(x, y)); });
    connect(editor_, &QsciScintillaBase::SCN_DWELLEND, this, [this](int, int, int) {
        runner_->Drop(TQueryRunner::Hover);
        QToolTip::hideText();
    });
    connect(outline_, &TOutlinePopup::Chosen, this, [this](int line, int column) {
        history_.push_back(CaretPlace());
        goTo_(sources_.MainFile(), line, column);
    });
    editor_->viewport()->installEventFilter(this);
}

void TCodeAssist::RegisterKindImages() {
    const int size = std::max(12, editor_->fontMetrics().height() - 2);
    for (const KindLook& look : Looks) {
        QPixmap image(size, size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(look.colour);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
        QFont font = editor_->font();
        font.setBold(true);
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, look.letter);
        painter.end();
        editor_->registerImage(ImageOf(look.kind), image);
    }
}

// ---- places of the editor's text ----

long TCodeAssist::Caret() const {
    return editor_->SendScintilla(Sci::SCI_GETCURRENTPOS);
}

std::string TCodeAssist::TextBetween(long from, long to) const {
    const long length = editor_->SendScintilla(Sci::SCI_GETLENGTH);
    from = std::clamp(from, 0L, length);
    to = std::clamp(to, from, length);
    const auto* text =
        reinterpret_cast<const char*>(editor_->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from));
    return text ? std::string(text, static_cast<size_t>(to - from)) : std::string();
}

long TCodeAssist::WordStartBefore(long position) const {
    const long lineStart = editor_->SendScintilla(
        Sci::SCI_POSITIONFROMLINE, editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
    const std::string before = TextBetween(lineStart, position);
    size_t start = before.size();
    while (start > 0 && IsWordChar(before[start - 1]))
        --start;
    return lineStart + static_cast<long>(start);
}

// The compiler counts columns in the bytes of the file: the editor's UTF-8 bytes for a UTF-8
// file, one byte a character for a Windows-1252 one (told by its line's bytes being others).
QueryInput TCodeAssist::InputAt(long position, std::shared_ptr<const OpenSources>& sources) const {
    auto snapshot = std::make_shared<TSourceSnapshot>(sources_.Snapshot());
    QueryInput input;
    const QString file = sources_.MainFile();
    input.FileName = file.isEmpty() ? std::string("Untitled.pas") : file.toStdString();
    input.Lines = snapshot->CurrentLines();
    if (input.Lines.empty()) input.Lines = SplitLines(editor_->Text());
    const long line = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const long lineStart = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor_->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    while (input.Lines.size() <= static_cast<size_t>(line))
        input.Lines.emplace_back();
    const std::string prefix = TextBetween(lineStart, position);
    const bool sameBytes = input.Lines[static_cast<size_t>(line)] == TextBetween(lineStart, lineEnd);
    input.Line = static_cast<int>(line) + 1;
    input.Column = (sameBytes ? static_cast<int>(prefix.size()) : CharactersIn(prefix)) + 1;
    input.Options.Sources = snapshot.get();
    sources = std::move(snapshot);
    return input;
}

TCodeAssist::Place TCodeAssist::CaretPlace() const {
    std::shared_ptr<const OpenSources> sources;
    const QueryInput input = InputAt(Caret(), sources);
    return {sources_.MainFile(), input.Line, input.Column};
}

// ---- the list of names ----

void TCodeAssist::Complete() {
    const long position = Caret();
    const long start = WordStartBefore(position);
    std::shared_ptr<const OpenSources> sources;
    QueryInput input = InputAt(position, sources);
    // The answer stands while the text before the word is as it was.
    const long line = editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const long lineStart = editor_->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const std::string before = TextBetween(lineStart, start);
    runner_->Ask<Completion>(
        TQueryRunner::Completion,
        [input = std::move(input), sources] { return CompleteAt(input); },
        [this, start, lineStart, before](const Completion& completion) {
            const long caret = Caret();
            if (caret < start || WordStartBefore(caret) != start ||
                TextBetween(lineStart, start) != before)
                return; // the text moved on: a stale answer
            // the list is in the order of the names, as Scintilla's choosing by prefix wants
            candidates_ = completion.Candidates;
            std::stable_sort(candidates_.begin(), candidates_.end(),
                             [](const Candidate& a, const Candidate& b) {
                                 return QString::fromStdString(a.Name).compare(
                                            QString::fromStdString(b.Name), Qt::CaseInsensitive) < 0;
                             });
            wordStart_ = start;
            if (candidates_.empty()) {
                CancelList();
                emit Message("Nothing to complete here");
                return;
            }
            ShowList();
        });
}

// The candidates whose names start with what was typed of the word, as the list shows them.
void TCodeAssist::ShowList() {
    const long caret = Caret();
    if (wordStart_ < 0 || caret < wordStart_ || WordStartBefore(caret) != wordStart_) {
        CancelList();
        return;
    }
    const QString typed = QString::fromStdString(TextBetween(wordStart_, caret));
    int width = 0;
    for (const Candidate& c : candidates_)
        width = std::max<int>(width, static_cast<int>(c.Name.size()));
    width = std::min(width, 28);
    QByteArray items;
    shownNames_.clear();
    nameOfItem_.clear();
    for (const Candidate& c : candidates_) {
        const QString name = QString::fromStdString(c.Name);
        if (!name.startsWith(typed, Qt::CaseInsensitive)) continue;
        const QString item = name.leftJustified(width) + "  " + ShortDetail(c);
        nameOfItem_[item] = name;
        shownNames_ << name;
        if (!items.isEmpty()) items += ItemSeparator;
        items += item.toUtf8() + ImageSeparator + QByteArray::number(ImageOf(c.Kind));
    }
    if (shownNames_.isEmpty()) {
        CancelList();
        return;
    }
    editor_->SendScintilla(Sci::SCI_USERLISTSHOW, ListId, items.constData());
    // the entry of the typed part's first match is chosen
    editor_->SendScintilla(Sci::SCI_AUTOCSELECT, typed.toUtf8().constData());
}

void TCodeAssist::CancelList() {
    const bool shown = ListShown();
    wordStart_ = -1;
    shownNames_.clear();
    if (shown) editor_->SendScintilla(Sci::SCI_AUTOCCANCEL);
}

bool TCodeAssist::ListShown() const {
    return editor_->SendScintilla(Sci::SCI_AUTOCACTIVE) != 0 && wordStart_ >= 0;
}

// Enter or Tab on an entry: its name replaces what was typed of the word.
void TCodeAssist::ListChosen(int id, const QString& text) {
    if (id != ListId || wordStart_ < 0) return;
    auto it = nameOfItem_.find(text);
    const QString name = it != nameOfItem_.end() ? it->second : text.section(' ', 0, 0);
    const QByteArray bytes = name.toUtf8();
    const long start = wordStart_;
    wordStart_ = -1;
    shownNames_.clear();
    inserting_ = true;
    editor_->SendScintilla(Sci::SCI_SETTARGETRANGE, start, Caret());
    editor_->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                           bytes.constData());
    editor_->SendScintilla(Sci::SCI_GOTOPOS, start + static_cast<long>(bytes.size()));
    inserting_ = false;
}

void TCodeAssist::TextChanged() {
    if (!inserting_ && wordStart_ >= 0) refilter_->start();
}

// A '.' asks for the members; '(' and ',' for the call's parameters (and ')' for the call
// around it); a character that ends a word closes the list.
void TCodeAssist::CharAdded(int character) {
    if (character == '.') return Complete();
    if (character == '(' || character == ',' || character == ')') {
        CancelList();
        return ShowSignature();
    }
    if (!IsWordChar(static_cast<char>(character))) CancelList();
}

// ---- the call tip ----

void TCodeAssist::ShowSignature() {
    const long position = Caret();
    std::shared_ptr<const OpenSources> sources;
    QueryInput input = InputAt(position, sources);
    runner_->Ask<std::optional<CallSignature>>(
        TQueryRunner::Signature,
        [input = std::move(input), sources] { return SignatureAt(input); },
        [this, position](const std::optional<CallSignature>& call) {
            // The caret moved on while the query ran (a slow one, and quick typing): the answer is
            // for a place left behind; the place it is at now is asked about instead.
            if (Caret() != position) return ShowSignature();
            if (!call) {
                editor_->SendScintilla(Sci::SCI_CALLTIPCANCEL);
                callTip_.clear();
                return;
            }
            // The tip is shown from the caret on, or from the line's indent when the caret is in
            // the right half of the editor; a list that does not fit there is broken into lines
            // rather than run out of the editor, the parameter being typed with it.
            const int editorWidth = editor_->viewport()->width();
            long anchor = position;
            long x = editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, anchor);
            if (x > editorWidth / 2) {
                anchor = editor_->SendScintilla(
                    Sci::SCI_GETLINEINDENTPOSITION,
                    editor_->SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
                x = editor_->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, anchor);
            }
            const long room = editorWidth - x;
            const auto width = [this](const std::string& line) {
                return editor_->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, line.c_str());
            };
            const TipLabel tip = FitLabel(*call, width, room - TipBorder);
            std::string text = tip.Text;
            if (!call->Comment.empty())
                text += "\n" + WrapWords(call->Comment, width, room - TipBorder);
            callTip_ = QString::fromStdString(text);
            editor_->SendScintilla(Sci::SCI_CALLTIPSHOW, anchor, text.c_str());
            highlightStart_ = highlightEnd_ = 0;
            if (call->Active >= 0 && call->Active < static_cast<int>(tip.Parameters.size())) {
                const auto [offset, length] = tip.Parameters[static_cast<size_t>(call->Active)];
                highlightStart_ = static_cast<int>(offset);
                highlightEnd_ = static_cast<int>(offset + length);
            }
            editor_->SendScintilla(Sci::SCI_CALLTIPSETHLT, highlightStart_, highlightEnd_);
        });
}

bool TCodeAssist::CallTipShown() const {
    return editor_->SendScintilla(Sci::SCI_CALLTIPACTIVE) != 0;
}

QString TCodeAssist::CallTipHighlight() const {
    const QByteArray bytes = callTip_.toUtf8();
    return QString::fromUtf8(bytes.mid(highlightStart_, highlightEnd_ - highlightStart_));
}

// ---- declarations ----

void TCodeAssist::HoverAt(long position, QPoint where) {
    if (position < 0) return;
    std::shared_ptr<const OpenSources> sources;
    QueryInput input = InputAt(position, sources);
    runner_->Ask<std::optional<Declaration>>(
        TQueryRunner::Hover, [input = std::move(input), sources] { return DeclarationAt(input); },
        [this, where](const std::optional<Declaration>& found) {
            if (!found) {
                hoverText_.clear();
                return;
            }
            const Candidate& s = found->Symbol;
            const std::string code = found->Text.empty() ? s.Name + ": " + s.Detail : found->Text;
            std::string about = s.Detail;
            if (!s.FlashName.empty()) about += " (Flash: " + s.FlashName + ")";
            if (!s.Owner.empty()) about += " — " + s.Owner;
            hoverText_ = QString::fromStdString(code + "\n" + about +
                                                (s.Comment.empty() ? "" : "\n" + s.Comment));
            QString html = "<pre style='margin:0'>" + Escaped(code) + "</pre><i>" + Escaped(about) +
                           "</i>";
            if (!s.Comment.empty()) html += "<br>" + Escaped(s.Comment);
            QToolTip::showText(editor_->viewport()->mapToGlobal(where), html, editor_->viewport());
        });
}

void TCodeAssist::GoToDeclaration() {
    const long position = Caret();
    std::shared_ptr<const OpenSources> sources;
    QueryInput input = InputAt(position, sources);
    const Place from = CaretPlace();
    runner_->Ask<std::optional<Declaration>>(
        TQueryRunner::Declaration,
        [input = std::move(input), sources] { return DeclarationAt(input); },
        [this, from](const std::optional<Declaration>& found) {
            if (!found || found->Symbol.Place.FileName.empty()) {
                emit Message("No declaration found here");
                return;
            }
            const SourcePlace& at = found->Symbol.Place;
            history_.push_back(from);
            goTo_(QString::fromStdString(at.FileName), at.Line, at.Column);
        });
}

void TCodeAssist::GoBack() {
    if (history_.empty()) return;
    const Place back = history_.back();
    history_.pop_back();
    goTo_(back.file, back.line, back.column);
}

void TCodeAssist::ShowOutline() {
    std::shared_ptr<const OpenSources> sources;
    QueryInput input = InputAt(Caret(), sources);
    runner_->Ask<std::vector<OutlineEntry>>(
        TQueryRunner::Outline, [input = std::move(input), sources] { return OutlineOf(input); },
        [this](const std::vector<OutlineEntry>& outline) { outline_->Show(outline, editor_); });
}

// Ctrl+click on a word goes to its declaration.
bool TCodeAssist::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            const QPoint at = mouse->position().toPoint();
            const long position =
                editor_->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, at.x(), at.y());
            if (position >= 0) {
                editor_->SendScintilla(Sci::SCI_GOTOPOS, position);
                GoToDeclaration();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velkaro::ide
