#include "compiler/Lexer.h"

#include "compiler/Characters.h"
#include "compiler/Compilation.h"
#include "compiler/Notes.h"
#include "compiler/QueryProbe.h"
#include "compiler/Symbols.h"
#include "swf/Actions.h"

#include <bit>
#include <cstring>

namespace velkaro {

TParser::TParser(Compilation& compilation, std::unique_ptr<TSourceProvider> provider)
    : TSource(std::move(provider)), C(compilation) {}

// Reads the next token without skipping comments or carrying out directives.
void TParser::ReadToken() {
    SkipBlanks();
    BeginToken();
    char c = LookAhead;
    if (IsWordStart(c))
        WordToken();
    else if (IsDigit(c))
        NumberToken();
    else if (c == '"')
        UTF8Token();
    else if (c == '#' || c == '\'')
        StringToken();
    else if (c == '$')
        HexaToken();
    else
        SymbolToken();
}

// A word is taken in sweeps over the block (a word at the end of a block goes on in the next),
// upper-cased on the way. A short word, taken in one sweep, has its name key made from the
// sweep's bytes.
void TParser::WordToken() {
    Current = Token::Identifier;
    char upper[64 + 8];
    size_t length = 0;
    do {
        const std::string_view pending = Pending();
        length = 0;
        do {
            upper[length] = WordUpper.Of[static_cast<unsigned char>(pending[length])];
            ++length;
        } while (length < pending.size() && length < 64 &&
                 WordUpper.Of[static_cast<unsigned char>(pending[length])] != 0);
        RawText.append(pending.data(), length);
        Value.append(upper, length);
        Skip(length);
    } while (IsWordChar(LookAhead));
    uint64_t key;
    if (Value.size() == length && length < 8) {
        std::memset(upper + length, 0, 8);
        std::memcpy(&key, upper, 8);
        key = (key & ((uint64_t{1} << (8 * Value.size())) - 1)) | uint64_t{Value.size()} << 56;
        if constexpr (std::endian::native != std::endian::little) key = NameKey(Value);
    } else {
        key = NameKey(Value);
    }
    C.SymbolIndex.Prefetch(key); // in a large program the global slot is far from the cache
    if (Token k = MatchKeyword(Value, Context); k != Token::Identifier) {
        Current = k;
        return;
    }
    ResolveWord(key);
}

// A word that is not a keyword: the scope chain from the innermost node, then the globals.
// A global's kind comes from the index; its symbol, which the parser reads next, is fetched
// meanwhile (in a large program it is rarely in the cache).
void TParser::ResolveWord(uint64_t key) {
    for (TScopeNode* node = C.Scope; node; node = node->Outer)
        if (node->Owner && CheckScope(node->Owner, key)) return;
    const TNameHit global = C.LookupGlobal(Value, key);
    C.LastSymbol = global.Symbol;
    if (!global.Symbol) return;
    const char* used = reinterpret_cast<const char*>(&global.Symbol->Kind);
    __builtin_prefetch(used);
    __builtin_prefetch(used + 56); // the members read on a use may reach into the next line
    SetSymbolKind(global.Kind);
}

void TParser::SetSymbolKind(TSymbol* s) {
    SetSymbolKind(s->Kind);
}

void TParser::SetSymbolKind(SymbolKind kind) {
    switch (kind) {
    case SymbolKind::Variable: Current = Token::VariableName; break;
    case SymbolKind::Constant: Current = Token::ConstantName; break;
    case SymbolKind::Parameter: Current = Token::ParameterName; break;
    case SymbolKind::Property: Current = Token::PropertyName; break;
    case SymbolKind::Class:
    case SymbolKind::UserClass: Current = Token::ClassName; break;
    case SymbolKind::Method: Current = Token::MethodName; break;
    default: Current = Token::TypeName; break;
    }
}

// The outcome of a lookup: LastSymbol, and the token kind when something was found.
bool TParser::Found(TSymbol* symbol) {
    C.LastSymbol = symbol;
    if (!symbol) return false;
    SetSymbolKind(symbol);
    return true;
}

bool TParser::FindSymbol(TSymbol* list) {
    return Found(FindName(list, Value));
}

bool TParser::CheckScope(TSymbol* owner) {
    return CheckScope(owner, NameKey(Value));
}

bool TParser::CheckScope(TSymbol* owner, uint64_t key) {
    if (!owner) return false;
    if (auto cls = As<TClass>(owner)) {
        for (TClass* c = cls; c; c = c->Parent)
            if (Found(FindOwnMember(c, Value, key))) return true;
        return false;
    }
    if (auto routine = As<TMethod>(owner))
        return Found(FindLocal(routine, Value, key)) || FindSymbol(routine->Parameters);
    return false;
}

// Decimal digits only: a '.' after them belongs to the operand reader.
void TParser::NumberToken() {
    Current = Token::Number;
    while (IsDigit(LookAhead))
        Value += ReadChar();
}

void TParser::HexaToken() {
    Current = Token::Number;
    Value += ReadChar();
    while (IsHexDigit(LookAhead))
        Value += Upper(ReadChar());
    if (Value.size() > 9) Error("Ordinal overflow");
}

// Quoted pieces and # codes written together form one string: 'a'#13#10'b'.
void TParser::StringToken() {
    Current = Token::String;
    while (LookAhead == '#' || LookAhead == '\'')
        Value += LookAhead == '#' ? AsciiChar() : StringConst();
    RefuseNullCharacter();
}

// Strings in the movie end at a zero byte, so a string holding one cannot be pushed.
void TParser::RefuseNullCharacter() {
    if (Value.find('\0') != std::string::npos) Error("Null character in string");
}

// A double-quoted string's characters as UTF-8: the source's bytes as they are when the source
// is UTF-8, else converted from Windows-1252. A provider that cannot tell the encoding of its
// whole text leaves it to the string's own bytes.
std::string TParser::InUtf8(const std::string& text) {
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return text;
    const std::optional<SourceEncoding> source = Provider().Encoding();
    const SourceEncoding encoding = source ? *source : EncodingOf(text);
    return encoding == SourceEncoding::Utf8 ? text : Windows1252ToUtf8(text);
}

// "text": its characters as UTF-8.
void TParser::UTF8Token() {
    Current = Token::String;
    Value = InUtf8(StringConst('"'));
    RefuseNullCharacter();
}

void TParser::SymbolToken() {
    char c = ReadChar();
    switch (c) {
    case '(': Current = AcceptChar('*') ? Token::LParenStar : Token::LParen; break;
    case ')': Current = Token::RParen; break;
    case '*': Current = Token::Star; break;
    case '+': Current = Token::Plus; break;
    case ',': Current = Token::Comma; break;
    case '-': Current = Token::Minus; break;
    case ';': Current = Token::Semicolon; break;
    case '=': Current = Token::Equal; break;
    case '[': Current = Token::LBracket; break;
    case ']': Current = Token::RBracket; break;
    case '}': Current = Token::RBrace; break;
    case '.': Current = AcceptChar('.') ? Token::DotDot : Token::Dot; break;
    case '/': Current = AcceptChar('/') ? Token::LineComment : Token::Slash; break;
    case ':': Current = AcceptChar('=') ? Token::Assign : Token::Colon; break;
    case '<':
        Current = AcceptChar('<')   ? Token::ShiftLeft
                  : AcceptChar('=') ? Token::LessEqual
                  : AcceptChar('>') ? Token::NotEqual
                                    : Token::Less;
        break;
    case '>':
        if (AcceptChar('>'))
            Current = AcceptChar('>') ? Token::ShiftRightUnsigned : Token::ShiftRight;
        else
            Current = AcceptChar('=') ? Token::GreaterEqual : Token::Greater;
        break;
    case '{': Current = AcceptChar('$') ? Token::Directive : Token::LBrace; break;
    default:
        if (c == QueryMarkCharacter && C.Query && C.Query->IsMark(*this)) {
            Current = Token::QueryMark;
            C.Query->MarkRead(*this);
            break;
        }
        UnknownSymbol(c);
    }
}

// Reads the next token, skipping comments. Comments do not nest.
void TParser::NextToken() {
    PreviousToken = Current;
    PreviousLine = TokenLine;
    PreviousColumn = TokenColumn;
    if (Current == Token::Identifier) KeepPreviousValue();
    const int gapLine = Line;
    const int gapColumn = Column;
    ReadToken();
    if (Current == Token::LineComment || Current == Token::LBrace || Current == Token::LParenStar)
        SkipComments();
    Touching = TokenLine == gapLine && TokenColumn == gapColumn;
}

// The value of a word that names nothing, for the notes about the token after it. Not inlined:
// NextToken's common path then needs fewer registers.
[[gnu::noinline]] void TParser::KeepPreviousValue() {
    PreviousValue.swap(Value);
}

// The current token opens a comment: skips it and those that follow, up to the next token.
void TParser::SkipComments() {
    for (;;) {
        switch (Current) {
        case Token::LineComment:
            for (char c = ReadChar(); c != '\r' && c != '\n'; c = ReadChar()) {
            }
            break;
        case Token::LBrace:
            while (ReadChar() != '}') {
            }
            break;
        case Token::LParenStar:
            while (!(ReadChar() == '*' && LookAhead == ')')) {
            }
            ReadChar();
            break;
        default: return;
        }
        ReadToken();
    }
}

void TParser::WordError(const std::string& message) const {
    WordError(message, {});
}

void TParser::WordError(const std::string& message, std::vector<Note> notes) const {
    Stopping();
    CompilerException error(TokenLine, TokenColumn, FileName(), message, std::move(notes));
    error.Word = CaptureWord(*this);
    throw error;
}

void TParser::UnknownSymbol(char c) const {
    ErrorCause cause = CauseOf(CauseKind::UnknownSymbol);
    cause.Name = std::string(1, c);
    Fault("Unknown symbol " + cause.Name, cause);
}

void TParser::Fault(const std::string& message, const ErrorCause& cause) const {
    Stopping();
    CompilerException error(TokenLine, TokenColumn, FileName(), message);
    error.Word = CaptureWord(*this, cause);
    throw error;
}

void TParser::Unexpected(Token expected) const {
    ErrorCause cause = CauseOf(CauseKind::ExpectedToken);
    cause.Expected = expected;
    Fault("Unexpected token", cause);
}

std::shared_ptr<const WordSite> TParser::EndOfTextSite() const {
    return CaptureWord(*this, CauseOf(CauseKind::EndOfText));
}

void TParser::Stopping() const {
    if (C.Query) C.Query->Stopping(*this);
}

bool TParser::SkipToken(Token t) {
    if (Current != t) return false;
    NextToken();
    return true;
}

void TParser::DropToken(Token t) {
    if (!SkipToken(t)) Unexpected(t);
}

void TParser::DropIdent(const std::string& word) {
    if (Value != word) {
        ErrorCause cause = CauseOf(CauseKind::ExpectedWord);
        cause.Name = word;
        Fault(word + " expected", cause);
    }
    NextToken();
}

std::string TParser::GetIdent() {
    std::string value = Value;
    NextToken();
    return value;
}

int32_t TParser::GetInteger() {
    int32_t value = 0;
    if (Current == Token::ConstantName) {
        auto* constant = As<TConstant>(C.LastSymbol);
        if (!constant || !swf::IsPushInteger(constant->ValueCode, &value))
            Fault("Integer expected", CauseOf(CauseKind::Bound));
    } else if (Current == Token::Number) {
        value = StrToInt(Value);
    } else {
        Fault("Integer expected", CauseOf(CauseKind::Bound));
    }
    NextToken();
    return value;
}

TSymbol* TParser::SkipName(TSymbol* list) {
    TSymbol* found = FindName(list, Value);
    if (found) NextToken();
    return found;
}

// The class's own member named by the current word; if found, NextToken.
TSymbol* TParser::SkipOwnMember(TClass* cls) {
    TSymbol* found = FindOwnMember(cls, Value);
    if (found) NextToken();
    return found;
}

TSymbol* TParser::InheritedSymbol(TClass* cls) {
    return AncestorMember(cls, cls->Parent);
}

TSymbol* TParser::SkipMember(TClass* cls) {
    if (TSymbol* s = SkipOwnMember(cls)) return s;
    return AncestorMember(cls, cls);
}

// A member of an ancestor of cls; else "Unknown member", noted for the class that lacks it.
TSymbol* TParser::AncestorMember(TClass* cls, TClass* lacking) {
    for (TClass* c = cls->Parent; c; c = c->Parent)
        if (TSymbol* s = SkipOwnMember(c)) return s;
    if (C.Query)
        C.Query->MembersWanted(
            *this, lacking, lacking == cls ? MemberChoice::OfInstance : MemberChoice::OfAncestors);
    Error("Unknown member", MemberNotes(*this, cls, lacking));
}

} // namespace velkaro
