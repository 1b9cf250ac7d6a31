// The probe of a query: what the compiler knew where the query's mark stopped it, taken while
// its scopes are open, as candidates that outlive the compilation (the symbols do not).
#include "compiler/QueryProbe.h"

#include "compiler/Compilation.h"
#include "compiler/Lexer.h"
#include "compiler/Notes.h"
#include "compiler/Symbols.h"
#include "compiler/Tokens.h"

#include <algorithm>
#include <unordered_set>

namespace velkaro {

namespace {

std::string Lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The file stem of a source: the unit or program it holds, as its file is named.
std::string UnitOfFile(const std::string& fileName) {
    std::string stem = fileName.substr(fileName.find_last_of('/') + 1);
    const size_t dot = stem.find_last_of('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

bool IsConstructor(const TMethod* method) {
    return method->OwnerClass && method->OwnerClass->Constructor == method;
}

// A parameter as a signature shows it.
std::string ParameterText(const TParameter* p) {
    std::string text;
    if (p->ConstFlag) text += "const ";
    if (p->VarFlag) text += "var ";
    text += DisplayName(p) + ": " + TypeName(p->Type);
    if (!p->DefaultCode.empty()) text += " (optional)";
    return text;
}

// The parameters that take arguments, in declaration order, a constructor alias's parent first.
std::vector<const TParameter*> CallParameters(const TFunction* routine) {
    std::vector<const TParameter*> parameters;
    if (auto method = As<TMethod>(routine); method && method->AliasParameter)
        parameters.push_back(method->AliasParameter);
    for (const TParameter* p : DeclarationOrder(routine->Parameters))
        parameters.push_back(p);
    return parameters;
}

// name(a: Integer; b: String): Integer, and where each parameter is in it.
CallSignature SignatureOf(const TFunction* routine) {
    CallSignature signature;
    signature.Label = DisplayName(routine) + "(";
    bool first = true;
    for (const TParameter* p : CallParameters(routine)) {
        if (!first) signature.Label += "; ";
        first = false;
        const std::string text = ParameterText(p);
        signature.Parameters.emplace_back(signature.Label.size(), text.size());
        signature.Label += text;
    }
    signature.Label += ")";
    auto method = As<TMethod>(routine);
    if (routine->ResultType && !(method && IsConstructor(method)))
        signature.Label += ": " + TypeName(routine->ResultType);
    return signature;
}

CandidateKind KindOf(const TSymbol* s) {
    switch (s->Kind) {
    case SymbolKind::Variable:
        return Is<TClass>(static_cast<const TVariable*>(s)->Owner) ? CandidateKind::Field
                                                                   : CandidateKind::Variable;
    case SymbolKind::Constant: return CandidateKind::Constant;
    case SymbolKind::Parameter: return CandidateKind::Parameter;
    case SymbolKind::Property: return CandidateKind::Property;
    case SymbolKind::Method: {
        auto method = static_cast<const TMethod*>(s);
        if (!method->OwnerClass) return CandidateKind::Routine;
        return IsConstructor(method) ? CandidateKind::Constructor : CandidateKind::Method;
    }
    case SymbolKind::Class:
    case SymbolKind::UserClass: return CandidateKind::Class;
    default: return CandidateKind::Type;
    }
}

// What a symbol is, in a few words: its type, a routine's heading, a class's parent.
std::string DetailOf(const TSymbol* s) {
    if (auto v = As<TVariable>(s)) return TypeName(v->Type);
    if (auto c = As<TConstant>(s)) return TypeName(c->Type);
    if (auto p = As<TParameter>(s)) return TypeName(p->Type);
    if (auto p = As<TProperty>(s)) return TypeName(p->Type);
    if (auto m = As<TMethod>(s)) {
        const char* word = IsConstructor(m) ? "constructor "
                           : m->ResultType  ? "function "
                                            : "procedure ";
        return word + SignatureOf(m).Label;
    }
    if (auto cls = As<TClass>(s)) {
        if (!Is<TUserClass>(cls)) return "external class(" + cls->FlashName + ")";
        return cls->Parent ? "class(" + DisplayName(cls->Parent) + ")" : "class";
    }
    if (auto alias = As<TBaseTypeAlias>(s)) return TypeName(alias->AliasedType);
    if (auto prototype = As<TPrototype>(s)) return TypeName(prototype);
    return "type";
}

// The name the movie uses, where it is not the one written: members and routines bound to the
// Flash Player's names, external classes.
std::string FlashNameOf(const TSymbol* s) {
    if (s->FlashName.empty() || s->FlashName == DisplayName(s)) return std::string();
    if (auto m = As<TMethod>(s)) {
        if (IsConstructor(m)) return std::string();
        if (Is<TUserClass>(m->OwnerClass)) return std::string();
        if (!m->ExternalPath.empty()) return m->ExternalPath + "." + m->FlashName;
    }
    if (Is<TUserClass>(s)) return std::string();
    if (auto v = As<TVariable>(s); v && v->Owner == nullptr) return std::string();
    return s->FlashName;
}

// The keywords that are built-in routines, as the language reference writes them, with their
// parameters and what they answer: a candidate inserts the name as it is documented.
struct BuiltIn {
    Token token;
    const char* name;
    const char* detail;
    const char* comment;
};
constexpr BuiltIn BuiltIns[] = {
    {Token::INTTOSTR, "IntToStr", "function IntToStr(i: Integer): String", "the Integer as text"},
    {Token::FLOATTOSTR, "FloatToStr", "function FloatToStr(d: Double): String",
     "the Double as text, up to 15 digits"},
    {Token::BOOLTOSTR, "BoolToStr", "function BoolToStr(b: Boolean): String", "true or false"},
    {Token::TRUNC, "Trunc", "function Trunc(d: Double): Integer", "the whole part, toward zero"},
    {Token::ABS, "Abs", "function Abs(x: Integer or Double): the same type",
     "the value without its sign"},
    {Token::ORD, "Ord", "function Ord(c: Char): Integer", "the character's code"},
    {Token::CHR, "Chr", "function Chr(i: Integer): Char", "the character of a code"},
    {Token::LENGTH, "Length", "function Length(x: String or array): Integer",
     "the characters of a String, the elements of an array"},
    {Token::COPY, "Copy", "function Copy(s: String; start, count: Integer): String",
     "count characters from start (from 1)"},
    {Token::HIGH, "High", "function High(a: array): Integer",
     "the last index of an array variable"},
    {Token::LOW, "Low", "function Low(a: array): Integer", "the first index of an array variable"},
    {Token::TRACE, "trace", "procedure trace(s: String)", "prints one line"},
    {Token::INC, "inc", "procedure inc(x: Integer; n: Integer = 1)", "adds n to the variable x"},
    {Token::DEC, "dec", "procedure dec(x: Integer; n: Integer = 1)", "takes n from the variable x"},
    {Token::SORT, "sort", "procedure sort(a: array; Field)",
     "sorts an array variable, its objects by a field when one is named"},
};

bool IsBuiltIn(Token k) {
    return std::any_of(std::begin(BuiltIns), std::end(BuiltIns),
                       [k](const BuiltIn& b) { return b.token == k; });
}

// The built-in function that is no keyword.
Candidate GetTimer() {
    Candidate timer;
    timer.Name = "GetTimer";
    timer.Kind = CandidateKind::Routine;
    timer.Detail = "function GetTimer: Integer";
    timer.Comment = "the milliseconds since the movie started";
    return timer;
}

Candidate Keyword(Token k) {
    Candidate c;
    c.Name = Lowered(KeywordText(k));
    c.Kind = CandidateKind::Keyword;
    c.Detail = "keyword";
    for (const BuiltIn& b : BuiltIns)
        if (b.token == k) {
            c.Name = b.name;
            c.Detail = b.detail;
            c.Comment = b.comment;
        }
    return c;
}

const TSymbol* MemberNamed(TClass* cls, const std::string& name) {
    return cls ? FindMember(cls, name) : nullptr;
}

} // namespace

// A candidate for a symbol; owner names what declares it when the symbol does not say.
static Candidate CandidateOf(const Compilation& c, const TSymbol* s, const std::string& owner) {
    Candidate candidate;
    candidate.Name = DisplayName(s);
    if (auto v = As<TVariable>(s)) // RESULT, as the text writes it
        if (auto routine = As<TMethod>(v->Owner); routine && routine->ResultVariable == v)
            candidate.Name = "Result";
    candidate.Kind = KindOf(s);
    candidate.Detail = DetailOf(s);
    candidate.FlashName = FlashNameOf(s);
    if (s->DeclFile > 0 && s->DeclFile <= c.SourceFiles.size() && s->DeclFile < 255) {
        candidate.Place.FileName = c.SourceFiles[s->DeclFile - 1];
        candidate.Place.Line = s->DeclLine;
        candidate.Place.Column = s->DeclColumn;
    }
    candidate.Owner = owner;
    if (candidate.Owner.empty()) {
        if (auto m = As<TMethod>(s); m && m->OwnerClass)
            candidate.Owner = DisplayName(m->OwnerClass);
        if (auto p = As<TProperty>(s); p && p->OwnerClass)
            candidate.Owner = DisplayName(p->OwnerClass);
        if (auto v = As<TVariable>(s); v && v->Owner) candidate.Owner = DisplayName(v->Owner);
    }
    if (candidate.Owner.empty() && !candidate.Place.FileName.empty())
        candidate.Owner = UnitOfFile(candidate.Place.FileName);
    return candidate;
}

// A member without a place of its own (an automatic constructor) is declared where the member
// of its name in an ancestor is.
static const TSymbol* Placed(const TSymbol* s) {
    if (!s || s->DeclFile != 0) return s;
    auto method = As<TMethod>(s);
    if (!method || !method->OwnerClass) return s;
    for (TClass* c = method->OwnerClass->Parent; c; c = c->Parent)
        if (const TSymbol* inherited = FindOwnMember(c, s->Name); inherited && inherited->DeclFile)
            return inherited;
    return s;
}

Candidate QueryProbe::CandidateFor(const Compilation& c, const TSymbol* symbol) {
    return CandidateOf(c, Placed(symbol), std::string());
}

bool QueryProbe::IsMark(const TParser& parser) const {
    return &parser == Target && parser.LookAhead == EndMarker;
}

void QueryProbe::MarkRead(const TParser& parser) {
    Reached = true;
    CompleteDeclared(parser.C);
    context_ = parser.Context;
    afterDot_ = parser.PreviousToken == Token::Dot || parser.PreviousToken == Token::INHERITED;
    if (!calls_.empty()) callAtMark_ = calls_.back();
    // What a word written here would resolve to: the scopes as the lexer sees them now. After a
    // dot or INHERITED the parser is about to say whose members it wants.
    if (!afterDot_) Answer(parser);
}

void QueryProbe::Stopping(const TParser& parser) {
    if (&parser == Target && !Reached && ErrorLine == 0) ErrorLine = parser.TokenLine;
    CompleteDeclared(parser.C);
    if (Answered) return;
    if (&parser == Target && !Reached && parser.LookAhead == EndMarker &&
        parser.Previous == QueryMarkCharacter) {
        InsideToken = true; // the text ended inside the comment or string the mark is in
        Answered = true;
        return;
    }
    Answer(parser);
}

void QueryProbe::Ended(const TParser& main) {
    if (!Answered) Answer(main);
}

void QueryProbe::Answer(const TParser& parser) {
    Answered = true;
    if (afterDot_) return; // a dot the parser took no member after: nothing may follow it
    switch (want_) {
    case Want::Names: VisibleNames(parser); break;
    case Want::Signature:
        if (callAtMark_) {
            Call = SignatureOf(callAtMark_->Routine);
            Call->Active = callAtMark_->Argument;
            const TSymbol* placed = Placed(callAtMark_->Routine);
            Call->Comment.clear();
            Found = CandidateOf(parser.C, placed, std::string());
        }
        break;
    case Want::Word: ResolveWord(parser); break;
    case Want::Declared: break;
    }
}

void QueryProbe::MembersWanted(const TParser& parser, TClass* cls, MemberChoice which) {
    if (&parser != Target || parser.Current != Token::QueryMark || Answered) return;
    Answered = true;
    InMembers = true;
    Members = which;
    if (want_ == Want::Names) {
        Names.Members = true;
        MemberNames(parser.C, cls, which);
        return;
    }
    if (want_ != Want::Word) return;
    const TSymbol* found = nullptr;
    switch (which) {
    case MemberChoice::OfInstance: found = MemberNamed(cls, word_); break;
    case MemberChoice::OfAncestors: found = MemberNamed(cls, word_); break;
    case MemberChoice::OwnMethods:
        found = cls ? As<TMethod>(FindOwnMember(cls, word_)) : nullptr;
        break;
    case MemberChoice::Constructor:
        for (TClass* c = cls; c && !found; c = c->Parent)
            if (c->Constructor && c->Constructor->Name == word_) found = c->Constructor;
        break;
    case MemberChoice::ArrayLength: break;
    }
    if (found) Found = CandidateOf(parser.C, Placed(found), std::string());
}

void QueryProbe::MemberNames(const Compilation& c, TClass* cls, MemberChoice which) {
    if (which == MemberChoice::ArrayLength) {
        Names.Candidates.push_back(Keyword(Token::LENGTH));
        return;
    }
    if (which == MemberChoice::Constructor) {
        for (TClass* k = cls; k; k = k->Parent)
            if (k->Constructor) {
                Names.Candidates.push_back(CandidateOf(c, Placed(k->Constructor), ""));
                return;
            }
        return;
    }
    std::unordered_set<std::string> seen;
    for (TClass* k = cls; k; k = k->Parent) {
        for (const TSymbol* s = k->Members; s; s = s->Next) {
            if (s->Name.empty() || s->Name == "[]" || !seen.insert(s->Name).second) continue;
            auto method = As<TMethod>(s);
            if (which == MemberChoice::OfInstance && method && IsConstructor(method)) continue;
            if (which == MemberChoice::OwnMethods && (!method || IsConstructor(method))) continue;
            Names.Candidates.push_back(CandidateOf(c, Placed(s), DisplayName(k)));
        }
        if (which == MemberChoice::OwnMethods) break;
    }
}

// The open scopes from the innermost (a class's members and its ancestors', a routine's locals
// and parameters), the globals, then the keywords of the context: each name once, as lookup
// would find it.
void QueryProbe::VisibleNames(const TParser& parser) {
    const Compilation& c = parser.C;
    std::unordered_set<std::string> seen;
    auto add = [&](const TSymbol* list, const std::string& owner) {
        for (const TSymbol* s = list; s; s = s->Next)
            if (!s->Name.empty() && s->Name != "[]" && seen.insert(s->Name).second)
                Names.Candidates.push_back(CandidateOf(c, s, owner));
    };
    for (const TScopeNode* node = c.Scope; node; node = node->Outer) {
        if (auto cls = As<TClass>(node->Owner)) {
            for (const TClass* k = cls; k; k = k->Parent)
                add(k->Members, DisplayName(k));
        } else if (auto routine = As<TMethod>(node->Owner)) {
            add(routine->Locals, DisplayName(routine));
            add(routine->Parameters, DisplayName(routine));
        }
    }
    add(c.Symbols, std::string());
    const int context = Reached ? context_ : Target ? Target->Context : parser.Context;
    bool expressions = false; // the built-in functions may be written here
    for (Token k : KeywordSet(context)) {
        Names.Candidates.push_back(Keyword(k));
        expressions = expressions || k == Token::INTTOSTR;
    }
    // GetTimer is a built-in function but no keyword: a declaration of that name hides it.
    if (expressions && !seen.count("GETTIMER")) Names.Candidates.push_back(GetTimer());
    if (context == Context::Header)
        for (Token k : KeywordSet(1))
            Names.Candidates.push_back(Keyword(k));
}

// The word as the lexer resolves one: a keyword of the context is no symbol; otherwise the open
// scopes from the innermost, then the globals.
void QueryProbe::ResolveWord(const TParser& parser) {
    const int context = Reached ? context_ : Target ? Target->Context : parser.Context;
    if (const Token keyword = MatchKeyword(word_, context); keyword != Token::Identifier) {
        if (IsBuiltIn(keyword)) Found = Keyword(keyword); // what a built-in routine takes
        return;
    }
    if (context == Context::Header && MatchKeyword(word_, 1) != Token::Identifier) return;
    Compilation& c = parser.C;
    const uint64_t key = NameKey(word_);
    for (const TScopeNode* node = c.Scope; node; node = node->Outer) {
        if (auto cls = As<TClass>(node->Owner)) {
            for (TClass* k = cls; k; k = k->Parent)
                if (const TSymbol* s = FindOwnMember(k, word_, key)) {
                    Found = CandidateOf(c, Placed(s), DisplayName(k));
                    return;
                }
        } else if (auto routine = As<TMethod>(node->Owner)) {
            const TSymbol* s = FindLocal(routine, word_, key);
            if (!s) s = FindName(routine->Parameters, word_);
            if (s) {
                Found = CandidateOf(c, s, DisplayName(routine));
                return;
            }
        }
    }
    if (const TSymbol* s = c.FindGlobal(word_, key))
        Found = CandidateOf(c, Placed(s), "");
    else if (word_ == "GETTIMER")
        Found = GetTimer();
}

void QueryProbe::EnterCall(const TFunction* routine) {
    calls_.push_back({routine, 0});
}

void QueryProbe::NextArgument() {
    if (!calls_.empty()) ++calls_.back().Argument;
}

void QueryProbe::LeaveCall() {
    if (!calls_.empty()) calls_.pop_back();
}

void QueryProbe::Declared(const TParser& parser, const TSymbol* symbol) {
    if (want_ != Want::Declared || &parser != Target || declaredSymbol_) return;
    if (symbol->DeclLine != declared_.Line || symbol->DeclColumn != declared_.Column) return;
    declaredSymbol_ = symbol;
    Found = CandidateOf(parser.C, symbol, std::string());
}

// The symbol was taken as its name was read, before its type, its parameters or its owner:
// where the compilation stops, with the scopes still open, it is whole.
void QueryProbe::CompleteDeclared(const Compilation& c) {
    if (declaredSymbol_) Found = CandidateOf(c, declaredSymbol_, std::string());
    declaredSymbol_ = nullptr;
}

} // namespace velkaro
