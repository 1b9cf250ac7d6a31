#include "compiler/Notes.h"

#include "compiler/Characters.h"
#include "compiler/Compiler.h"
#include "compiler/Files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

namespace velkaro {

namespace {

namespace fs = std::filesystem;

struct NoteEntry {
    NoteKind kind;
    const char* text;
};

// Every note the compiler gives; %1, %2 ... stand for the names of the situation.
constexpr NoteEntry NoteTable[] = {
    {NoteKind::DeclaredInUnit, "%1 is declared in unit %2: add it to the uses clause (uses %2;)"},
    {NoteKind::DidYouMean, "did you mean %1?"},
    {NoteKind::NotAMember, "%1 is not a member of %2"},
    {NoteKind::NotAMemberOfAncestors, "%1 is not a member of %2 or of its ancestors"},
    {NoteKind::MembersAre, "the members of %1 are: %2"},
    {NoteKind::NearestMembers, "the nearest members of %1 are: %2"},
    {NoteKind::NoAncestor, "%1 has no ancestor whose member INHERITED could call"},
    {NoteKind::MissingArgument, "no argument for %1; the parameters are %2"},
    {NoteKind::TooManyArguments, "too many arguments; the parameters are %1"},
    {NoteKind::NoArguments, "%1 takes no arguments"},
    {NoteKind::MethodsReplace,
     "there is no %1: a method declared again in a derived class replaces its parent's (call "
     "the parent's with INHERITED Name); leave %1 out"},
    {NoteKind::NoBreak,
     "there is no break: end the loop by its condition (a WHILE or REPEAT loop with a flag), or "
     "leave the routine with EXIT"},
    {NoteKind::NoContinue, "there is no continue: put the rest of the loop body under an IF"},
    {NoteKind::NoWith, "there is no with: name the object in each access (obj.Field)"},
    {NoteKind::NoExceptions,
     "there are no exceptions (%1): test for the failing case with IF before the operation"},
    {NoteKind::NoExponent,
     "a real number has no exponent: write the digits out (1500.0) or multiply (1.5 * 1000)"},
    {NoteKind::NoWriteln,
     "there is no %1: TRACE(s) prints a String line, e.g. trace('x = ' + IntToStr(x))"},
    {NoteKind::NoReal, "there is no %1: the real type is Double"},
    {NoteKind::NoIntegerSizes, "there is no %1: the integer type is Integer (32 bits)"},
    {NoteKind::NeedsConstructor,
     "%1 has methods or array fields but no parent to make its objects: declare a constructor in "
     "it (constructor Create;) and define it (constructor %1.Create; begin end;)"},
    {NoteKind::HandlerRule,
     "an event handler is a method of the object that assigns it, and runs on that object"},
    {NoteKind::HandlerForm,
     "assign it inside a method of the handler's class: clip.onPress := Clicked; or, in a class "
     "derived from TMovieClip, onEnterFrame := Step;"},
    {NoteKind::OperandTypes, "the left side is %1, the right side is %2"},
    {NoteKind::AssignedTypes, "the target is %1, the value is %2"},
    {NoteKind::AncestorTarget,
     "%1 derives from %2: store it through a typecast in parentheses, (%2(value))"},
    {NoteKind::CastAfterAssign,
     "after := a class name starts a construction (%1.Create...): write a typecast in "
     "parentheses, (%1(value))"},
    {NoteKind::UnitLookedIn, "looked in %1"},
    {NoteKind::CharIsNotString,
     "a one-character literal such as 'a' is a Char, not a String: 'a' + '' is a String"},
};

// Words of other Pascals and what the notes say about them.
struct ForeignWord {
    const char* word;
    NoteKind kind;
};
constexpr ForeignWord ForeignWords[] = {
    {"VIRTUAL", NoteKind::MethodsReplace},
    {"OVERRIDE", NoteKind::MethodsReplace},
    {"ABSTRACT", NoteKind::MethodsReplace},
    {"DYNAMIC", NoteKind::MethodsReplace},
    {"REINTRODUCE", NoteKind::MethodsReplace},
    {"BREAK", NoteKind::NoBreak},
    {"CONTINUE", NoteKind::NoContinue},
    {"WITH", NoteKind::NoWith},
    {"TRY", NoteKind::NoExceptions},
    {"EXCEPT", NoteKind::NoExceptions},
    {"FINALLY", NoteKind::NoExceptions},
    {"RAISE", NoteKind::NoExceptions},
    {"WRITELN", NoteKind::NoWriteln},
    {"WRITE", NoteKind::NoWriteln},
    {"REAL", NoteKind::NoReal},
    {"SINGLE", NoteKind::NoReal},
    {"EXTENDED", NoteKind::NoReal},
    {"LONGINT", NoteKind::NoIntegerSizes},
    {"CARDINAL", NoteKind::NoIntegerSizes},
    {"BYTE", NoteKind::NoIntegerSizes},
    {"WORD", NoteKind::NoIntegerSizes},
    {"SHORTINT", NoteKind::NoIntegerSizes},
    {"SMALLINT", NoteKind::NoIntegerSizes},
    {"INT64", NoteKind::NoIntegerSizes},
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = velkaro::Upper(c);
    return s;
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// How far a name may be from a word and still be suggested for it.
int Tolerance(const std::string& word) {
    if (word.size() <= 2) return 0;
    if (word.size() <= 4) return 1;
    if (word.size() <= 8) return 2;
    return 3;
}

// The names closest to word, at most three, none farther than the word's tolerance.
std::vector<std::string> Closest(const std::string& word, const std::vector<std::string>& names) {
    const int tolerance = Tolerance(word);
    int best = tolerance + 1;
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty() || !seen.insert(Upper(name)).second) continue;
        int d = EditDistance(word, name);
        if (d == 0 || d > tolerance || d > best) continue;
        if (d < best) {
            best = d;
            found.clear();
        }
        if (found.size() < 3) found.push_back(name);
    }
    return found;
}

// The symbols of a list, newest first, by the names the user wrote.
void AddNames(const TSymbol* list, std::vector<std::string>& names) {
    for (const TSymbol* s = list; s; s = s->Next)
        if (s->Name != "[]" && !s->Name.empty()) names.push_back(DisplayName(s));
}

// Every name visible at the current token: the open scopes from the innermost, the globals,
// and the keywords of the context.
std::vector<std::string> VisibleNames(const TParser& parser) {
    std::vector<std::string> names;
    for (const TScopeNode* node = parser.C.Scope; node; node = node->Outer) {
        if (auto cls = As<TClass>(node->Owner))
            for (const TClass* c = cls; c; c = c->Parent)
                AddNames(c->Members, names);
        else if (auto routine = As<TMethod>(node->Owner)) {
            AddNames(routine->Locals, names);
            AddNames(routine->Parameters, names);
        }
    }
    AddNames(parser.C.Symbols, names);
    auto keywords = [&](int context) {
        for (Token k : KeywordSet(context))
            names.push_back(Lower(std::string(KeywordText(k))));
    };
    keywords(parser.Context);
    if (parser.Context == Context::Header) keywords(1);
    return names;
}

// ---- the units in the unit folders ----

// The text holds the word as a whole word, in any letter case.
bool Mentions(const std::string& text, const std::string& upperWord) {
    const std::string upper = Upper(text);
    for (size_t at = upper.find(upperWord); at != std::string::npos;
         at = upper.find(upperWord, at + 1)) {
        bool before = at == 0 || !IsWordChar(upper[at - 1]);
        size_t end = at + upperWord.size();
        bool after = end >= upper.size() || !IsWordChar(upper[end]);
        if (before && after) return true;
    }
    return false;
}

// The text's first word, after blanks and comments, is UNIT.
bool StartsAsUnit(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) <= 32) {
            ++i;
        } else if (text[i] == '{') {
            size_t end = text.find('}', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "(*") == 0) {
            size_t end = text.find("*)", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            break;
        }
    }
    return Upper(text.substr(i, 4)) == "UNIT" && (i + 4 >= text.size() || !IsWordChar(text[i + 4]));
}

// The names a unit file declares in its own interface (not those of the units it uses), or
// none when it does not compile; each file is compiled once per compilation.
const std::vector<std::string>& UnitNames(Compilation& c, const fs::path& path) {
    auto [entry, added] = c.UnitNames.try_emplace(path.string());
    if (!added) return entry->second;
    CompileOptions options;
    options.UnitFolders = c.UnitFolders;
    Compilation scratch(options);
    scratch.UnitsPath = c.UnitsPath;
    scratch.InstalledUnitsPath = c.InstalledUnitsPath;
    scratch.SourcePath = path.parent_path().string() + "/";
    auto compiler = std::make_unique<TCompiler>(scratch, std::make_unique<TFileProvider>(path));
    try {
        compiler->Compile();
    } catch (const UnitChecked&) {
        for (const TSymbol* s = scratch.Symbols; s && s != compiler->InterfaceStart; s = s->Next)
            entry->second.push_back(s->Name);
    } catch (const CompilerException&) {
    }
    return entry->second;
}

// The first unit of the unit folders, in the order units are looked for, that declares word.
std::string UnitFor(Compilation& c, const std::string& word) {
    std::vector<std::string> folders{c.SourcePath.empty() ? std::string("./") : c.SourcePath};
    for (const auto& folder : c.UnitFolders)
        folders.push_back(folder);
    folders.push_back(c.UnitsPath);
    folders.push_back(c.InstalledUnitsPath);
    std::set<std::string> seenFolders;
    std::set<std::string> seenUnits;
    for (const std::string& folder : folders) {
        std::error_code ec;
        fs::path canonical = fs::canonical(folder, ec);
        if (ec || !seenFolders.insert(canonical.string()).second) continue;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(canonical, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".pas" && it->is_regular_file(ec))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            if (!seenUnits.insert(file.stem().string()).second) continue;
            std::string text, why;
            if (!ReadWholeFile(file.string(), text, why)) continue;
            if (!StartsAsUnit(text) || !Mentions(text, word)) continue;
            const std::vector<std::string>& names = UnitNames(c, file);
            if (std::find(names.begin(), names.end(), word) != names.end())
                return file.stem().string();
        }
    }
    return std::string();
}

Note NoteAtWord(const WordSite& site, NoteKind kind, const std::vector<std::string>& args = {}) {
    return Note{site.Line, site.Column, site.FileName, NoteText(kind, args)};
}

const ForeignWord* Foreign(const std::string& upperWord) {
    for (const ForeignWord& f : ForeignWords)
        if (upperWord == f.word) return &f;
    return nullptr;
}

bool IsExponent(const std::string& upperWord) {
    if (upperWord.empty() || upperWord[0] != 'E') return false;
    return std::all_of(upperWord.begin() + 1, upperWord.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string NoteText(NoteKind kind, const std::vector<std::string>& arguments) {
    const char* text = "";
    for (const NoteEntry& entry : NoteTable)
        if (entry.kind == kind) text = entry.text;
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            size_t index = static_cast<size_t>(p[1] - '1');
            if (index < arguments.size()) out += arguments[index];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

Note NoteAt(const TSource& source, NoteKind kind, const std::vector<std::string>& arguments) {
    return source.NoteHere(NoteText(kind, arguments));
}

std::string DisplayName(const TSymbol* s) {
    if (!s) return std::string();
    if (!s->Spelling.empty()) return s->Spelling;
    if (auto method = As<TMethod>(s); method && !method->DeclaredName.empty())
        return method->DeclaredName;
    if (Is<TBaseType>(s)) return TypeName(s);
    if (!s->FlashName.empty() && Upper(s->FlashName) == s->Name) return s->FlashName;
    return s->Name;
}

std::string TypeName(const TSymbol* type) {
    if (!type) return "no value (a procedure)";
    if (Is<TBaseType>(type)) {
        static constexpr std::array<std::pair<const char*, const char*>, 6> Names = {{
            {"CHAR", "Char"},
            {"STRING", "String"},
            {"INTEGER", "Integer"},
            {"DOUBLE", "Double"},
            {"BOOLEAN", "Boolean"},
            {"TOBJECT", "TObject"},
        }};
        for (const auto& [name, shown] : Names)
            if (type->Name == name) return shown;
    }
    if (auto array = As<TArray>(type)) {
        if (array->Open) return "array of " + TypeName(array->ElementType);
        std::string bounds;
        const TArray* a = array;
        for (;;) {
            bounds += std::to_string(a->LowBound) + ".." + std::to_string(a->HighBound);
            auto inner = As<TArray>(a->ElementType);
            if (!inner || inner->Open) break;
            bounds += ", ";
            a = inner;
        }
        return "array[" + bounds + "] of " + TypeName(a->ElementType);
    }
    if (auto prototype = As<TPrototype>(type); prototype && prototype->Name.empty()) {
        std::string text = prototype->ResultType ? "function" : "procedure";
        std::string list = ParameterListText(prototype);
        if (prototype->ResultType) list += ": " + TypeName(prototype->ResultType);
        return text + list + (prototype->OfObject ? " of object" : "");
    }
    return DisplayName(type);
}

std::string ParameterListText(const TFunction* routine) {
    std::string name;
    if (auto method = As<TMethod>(routine)) {
        name = DisplayName(method);
        if (method->OwnerClass) name = DisplayName(method->OwnerClass) + "." + name;
    }
    std::vector<const TParameter*> parameters;
    if (auto method = As<TMethod>(routine); method && method->AliasParameter)
        parameters.push_back(method->AliasParameter);
    for (const TParameter* p : DeclarationOrder(routine->Parameters))
        parameters.push_back(p);
    std::string list;
    for (const TParameter* p : parameters) {
        if (!list.empty()) list += "; ";
        if (p->ConstFlag) list += "const ";
        if (p->VarFlag) list += "var ";
        list += DisplayName(p) + ": " + TypeName(p->Type);
        if (!p->DefaultCode.empty()) list += " (optional)";
    }
    return name + "(" + list + ")";
}

int EditDistance(const std::string& a, const std::string& b) {
    const std::string x = Upper(a);
    const std::string y = Upper(b);
    std::vector<int> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] != y[j - 1])});
            diagonal = above;
        }
    }
    return row[y.size()];
}

std::shared_ptr<const WordSite> CaptureWord(const TParser& parser) {
    auto site = std::make_shared<WordSite>();
    site->FileName = parser.FileName();
    site->Line = parser.TokenLine;
    site->Column = parser.TokenColumn;
    if (!IsWordToken(parser.Current) && parser.PreviousToken == Token::Identifier) {
        site->PreviousWord = parser.PreviousValue;
        site->PreviousLine = parser.PreviousLine;
        site->PreviousColumn = parser.PreviousColumn;
    }
    site->NamesNothing = parser.Current == Token::Identifier;
    if (site->NamesNothing) {
        site->Word = parser.Value;
        site->Spelling = parser.RawText;
        site->AfterNumber = parser.Touching && parser.PreviousToken == Token::Number;
        site->VisibleNames = VisibleNames(parser);
    }
    return site;
}

std::vector<Note> WordNotes(const WordSite& site, Compilation& compilation) {
    // A foreign word just before a token that cannot follow it (procedure Show; virtual;).
    if (const ForeignWord* f = Foreign(site.PreviousWord))
        return {Note{site.PreviousLine, site.PreviousColumn, site.FileName,
                     NoteText(f->kind, {Lower(site.PreviousWord)})}};
    if (!site.NamesNothing) return {};
    const std::string& word = site.Word;
    if (const ForeignWord* f = Foreign(word)) return {NoteAtWord(site, f->kind, {Lower(word)})};
    if (site.AfterNumber && IsExponent(word)) return {NoteAtWord(site, NoteKind::NoExponent)};
    std::string unit;
    try {
        unit = UnitFor(compilation, word);
    } catch (const std::exception&) {
        // A unit that cannot be read tells nothing about the word.
    }
    if (!unit.empty()) return {NoteAtWord(site, NoteKind::DeclaredInUnit, {site.Spelling, unit})};
    std::vector<std::string> close = Closest(word, site.VisibleNames);
    if (!close.empty()) return {NoteAtWord(site, NoteKind::DidYouMean, {Alternatives(close)})};
    return {};
}

void AddWordNotes(CompilerException& error, Compilation& compilation) {
    if (!error.Word) return;
    std::vector<Note> notes = WordNotes(*error.Word, compilation);
    error.Word.reset();
    if (!notes.empty()) error.Notes = std::move(notes);
}

std::vector<Note> MemberNotes(const TParser& parser, TClass* cls, TClass* lacking) {
    if (!lacking) return {NoteAt(parser, NoteKind::NoAncestor, {DisplayName(cls)})};
    std::vector<Note> notes{
        NoteAt(parser, lacking->Parent ? NoteKind::NotAMemberOfAncestors : NoteKind::NotAMember,
               {parser.RawText, DisplayName(lacking)})};
    std::vector<std::string> members;
    std::set<std::string> seen;
    for (const TClass* c = lacking; c; c = c->Parent) {
        std::vector<std::string> own;
        AddNames(c->Members, own);
        for (auto it = own.rbegin(); it != own.rend(); ++it) // in declaration order
            if (seen.insert(Upper(*it)).second) members.push_back(*it);
    }
    if (members.empty()) return notes;
    std::vector<std::string> close = Closest(parser.Value, members);
    if (!close.empty()) {
        notes.push_back(NoteAt(parser, NoteKind::DidYouMean, {Alternatives(close)}));
        return notes;
    }
    constexpr size_t Shown = 8;
    NoteKind kind = NoteKind::MembersAre;
    if (members.size() > Shown) {
        // The closest ones, ties in declaration order.
        std::stable_sort(members.begin(), members.end(), [&](const auto& a, const auto& b) {
            return EditDistance(parser.Value, a) < EditDistance(parser.Value, b);
        });
        members.resize(Shown);
        kind = NoteKind::NearestMembers;
    }
    std::string list;
    for (const std::string& m : members)
        list += (list.empty() ? "" : ", ") + m;
    notes.push_back(NoteAt(parser, kind, {DisplayName(lacking), list}));
    return notes;
}

std::vector<Note> ArgumentNotes(const TParser& parser, const TFunction* routine,
                                const TSymbol* missing) {
    std::string list = ParameterListText(routine);
    if (missing)
        return {
            NoteAt(parser, NoteKind::MissingArgument,
                   {DisplayName(missing) + ": " + TypeName(As<TParameter>(missing)->Type), list})};
    if (!routine->Parameters && !(As<TMethod>(routine) && As<TMethod>(routine)->AliasParameter))
        return {NoteAt(parser, NoteKind::NoArguments, {list.substr(0, list.size() - 2)})};
    return {NoteAt(parser, NoteKind::TooManyArguments, {list})};
}

std::vector<Note> HandlerNotes(const TParser& parser) {
    return {NoteAt(parser, NoteKind::HandlerRule), NoteAt(parser, NoteKind::HandlerForm)};
}

std::vector<Note> TypeNotes(const TParser& parser, const TSymbol* left, const TSymbol* right,
                            bool assigned) {
    std::vector<Note> notes{NoteAt(parser,
                                   assigned ? NoteKind::AssignedTypes : NoteKind::OperandTypes,
                                   {TypeName(left), TypeName(right)})};
    if (assigned) {
        auto derived = As<TClass>(right);
        for (const TClass* up = derived ? derived->Parent : nullptr; up; up = up->Parent)
            if (up == left) {
                notes.push_back(
                    NoteAt(parser, NoteKind::AncestorTarget, {TypeName(right), TypeName(left)}));
                break;
            }
    }
    const TSymbol* c = parser.C.CharType;
    const TSymbol* s = parser.C.StringType;
    if ((left == c && right == s) || (left == s && right == c))
        notes.push_back(NoteAt(parser, NoteKind::CharIsNotString));
    return notes;
}

} // namespace velkaro
