/*
 * Builds the notes that go with a compile error. The work has two phases. While the parser still
 * stands at the failing token, CaptureWord copies what is known there into a WordSite. Once the
 * error is caught, AddNotes reads that copy, asks WordNotes about the word itself (a word of
 * another Pascal, a name declared below or in another unit, a near spelling) and joins the answer
 * with the notes about the cause. Notes that need the live parser, such as those on members and
 * arguments, are made directly at its current token. Wording comes from one table through
 * NoteText.
 */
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

// NoteText finds an entry by its kind, not by its position, so the order of the table is free. The
// search runs to the end of the table, so if a kind stood twice the later text would be used.
struct NoteEntry {
    NoteKind kind;
    // %1 to %9 are replaced by the caller's arguments in order. A new placeholder therefore needs
    // every caller of that kind to pass one more argument, or it comes out blank.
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
    {NoteKind::NotDeclared, "%1 is not declared"},
    {NoteKind::DeclaredBelow, "%1 is declared at line %2, below its first use; move it above"},
    {NoteKind::NoGoto, "there is no %1: loop with WHILE or REPEAT, and leave a routine with EXIT"},
    {NoteKind::NoForward,
     "there are no forward declarations: declare the routine above its first use (a method may "
     "be called anywhere after its class)"},
    {NoteKind::NoRecords,
     "there are no records: declare a class with the fields and a constructor (TPoint = class "
     "x, y: Integer; constructor Create; end;)"},
    {NoteKind::NoSets,
     "there are no sets: use an array of Boolean, or the bits of an Integer (and, or)"},
    {NoteKind::NoPointers,
     "there are no pointers: a variable of a class refers to its object already"},
    {NoteKind::ExpectedBefore, "expected \"%1\" before \"%2\""},
    {NoteKind::CloseBlock, "expected \"%1\" to close the \"%2\" at line %3"},
    {NoteKind::AfterCaseArm, "expected \";\" after the CASE arm"},
    {NoteKind::LastArmToo, "every CASE arm ends with \";\", the last one too"},
    {NoteKind::CaseList,
     "a CASE arm takes one value, not a list: write an arm for each value (1: x; 2: x;)"},
    {NoteKind::CaseRange,
     "a CASE arm takes one value, not a range: test a range with IF, as in if (n >= 1) and "
     "(n <= 5) then ..."},
    {NoteKind::AssignNotEqual, "an assignment is written :=, and = compares"},
    {NoteKind::ForVariable,
     "a FOR loop counts with a variable declared with var, of type Integer (not a parameter or "
     "a property)"},
    {NoteKind::FoundType, "%1 is of type %2"},
    {NoteKind::FoundNoValue, "%1 calls a procedure, which gives no value"},
    {NoteKind::AliasOfType,
     "%1 is another name of %2, and exactly %2 is wanted here: declare %3 as %2"},
    {NoteKind::ConvertIt, "convert it with %1"},
    {NoteKind::ConvertRight, "convert the right side with %1"},
    {NoteKind::ConvertLeft, "convert the left side with %1"},
    {NoteKind::ToInteger, "make an Integer of it with Trunc(%1), or Round(%1) of unit FlashMath"},
    {NoteKind::CharCode, "its character code is Ord(%1)"},
    {NoteKind::CharOfCode, "the character of a code is Chr(%1)"},
    {NoteKind::CharOfString, "a Char is one character: %1[1] is the first of the String"},
    {NoteKind::Condition, "a condition is a Boolean: compare the value, as in %1"},
    {NoteKind::IntToStrInstead, "the text of an Integer is IntToStr(%1)"},
    {NoteKind::NoTrunc, "an Integer needs no Trunc: write %1 itself"},
    {NoteKind::IntegerOperator,
     "%1 takes Integers: make one with Trunc or Round (unit FlashMath), or divide Doubles with /"},
    {NoteKind::Parentheses,
     "and, or and xor are taken before comparisons: put each comparison in parentheses, as in "
     "(a > 0) and (b > 0)"},
    {NoteKind::ChainedComparison,
     "a comparison gives a Boolean, which compares with no number: write two comparisons, as "
     "in (a < b) and (b < c)"},
    {NoteKind::StatementInherited,
     "inherited stands as a statement of its own in a method's body, not inside if, for, while "
     "or begin ... end: there it calls the parent's method"},
    {NoteKind::ValueInherited,
     "inherited is a statement and gives no value: to use the parent's result, let the "
     "parent's method store it in a field, and read the field after inherited Name;"},
    {NoteKind::GetTimerValue, "GetTimer is a function: use its value, as in t := GetTimer;"},
    {NoteKind::NoSemicolonBeforeElse,
     "no \";\" goes before else: the \";\" ends the IF statement (if a then x else y;)"},
    {NoteKind::ConstantNotAssigned,
     "%1 is a constant, which cannot be assigned: declare a variable to change it"},
    {NoteKind::ArrayLiteralPlace,
     "an array literal [...] stands only where an array is wanted: assign it to an array "
     "variable, or pass it for an array parameter"},
    {NoteKind::NoEnumerations,
     "there are no enumerations: declare Integer constants (const Red = 0; Green = 1;) and use "
     "Integer"},
    {NoteKind::NoSubranges, "there are no subrange types: use Integer"},
    {NoteKind::TypeNotStatement,
     "%1 is a type: a statement starts with a variable, a routine, a class or a keyword"},
    {NoteKind::PropertyArgument,
     "%1 is a property of %2, and an object argument takes a variable, a field or a "
     "construction: store %1 in a variable first and pass the variable"},
    {NoteKind::MethodArgument,
     "%1 is a method of %2: store its result in a variable first and pass the variable"},
    {NoteKind::ResultMember,
     "the result of %1 takes no member here: store it in a variable first (v := %1(...);) and "
     "take the member of the variable"},
    {NoteKind::HighLowConstant,
     "High and Low take an array variable, and %1 is a constant: its indexes are %2 to %3, and "
     "Length(%1) counts its elements"},
    {NoteKind::HighLowParameter,
     "High and Low take an array variable, not a parameter: Length(%1) - 1 is the last index "
     "of an open array"},
    {NoteKind::HighLowOther,
     "High and Low take the name of an array variable: for another array, Length(...) - 1 is "
     "its last index"},
    {NoteKind::TypedConstant,
     "a constant with a type must be an array: write const %1 = value; (its type is the "
     "value's)"},
    {NoteKind::StringElement,
     "a character of a String variable cannot be assigned: build the string anew, as in %1 := "
     "Copy(%1, 1, i - 1) + c + Copy(%1, i + 1, Length(%1))"},
    {NoteKind::ClipConstructor,
     "%1 derives from a player class, whose object its constructor must make first: begin the "
     "body with inherited %2(...), which calls %3; or leave the constructor out, and %1 gets "
     "one that takes the same arguments"},
    {NoteKind::NoBody,
     "%1 is declared in its class, and its body is missing: define it above the main program "
     "(%2; begin ... end;)"},
    {NoteKind::ParameterType,
     "a parameter's type written out cannot be repeated in the definition: name it in a TYPE "
     "declaration (TRow = array[1..3] of Integer) and write the name in both places"},
    {NoteKind::InheritedField,
     "inherited calls a method of the parent; %1 is no method, and the object has it already: "
     "write %1 alone"},
    {NoteKind::ExitOutside,
     "exit leaves a procedure, a function or a method; the main program and a constructor end "
     "at their end: put the rest under an IF"},
    {NoteKind::BoundValue,
     "the bounds of an array type are numbers or Integer constants (const Size = 10;); for a "
     "size known only when the movie runs, declare an open array (array of Integer)"},
    {NoteKind::NegativeBound, "a negative bound is an Integer constant: const Low = -3;"},
    {NoteKind::NoMembers,
     "a value of type %1 has no members: a '.' follows an object of a class, or an array "
     "(a.length)"},
    {NoteKind::DeclarationsFirst,
     "declarations come before the begin of their block: move it above the begin (of the "
     "routine, or of the main program)"},
    {NoteKind::NoNestedRoutines,
     "routines are not nested: declare this one above the routine that calls it"},
    {NoteKind::AlreadyDeclared,
     "%1 is declared already%2: a declaration here needs a name of its own"},
};

// Words of other Pascals and what the notes say about them.
struct ForeignWord {
    // Must be in capitals: Foreign compares it exactly with a word already in upper case.
    const char* word;
    NoteKind kind;
    bool typeOnly = false; // a word of other Pascals only where a type is wanted
};
// WordNotes passes the word in lower case as the single argument, so a text chosen here may use %1
// for it but no higher number. A text without %1 ignores the argument.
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
    {"GOTO", NoteKind::NoGoto},
    {"LABEL", NoteKind::NoGoto},
    {"FORWARD", NoteKind::NoForward},
    {"RECORD", NoteKind::NoRecords, true},
    {"SET", NoteKind::NoSets, true},
    {"POINTER", NoteKind::NoPointers, true},
};

// Changes the letters A to Z alone and leaves other bytes as they are, so the bytes of a
// multi-byte UTF-8 character are not altered.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s) {
    // The qualified name is needed: inside this namespace the string version of Upper hides the
    // one that takes a character.
    for (char& c : s)
        c = velkaro::Upper(c);
    return s;
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "or" and those before it with commas. With three names, i =
        // 1 adds ", " and i = 2 adds " or "; a single name gets neither.
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// How far a name may be from a word and still be suggested for it.
int Tolerance(const std::string& word) {
    // The limit grows with the length, since a short word is within a few edits of many unrelated
    // names. A swap of two letters costs 2 in EditDistance, so LENGHT (six letters, limit 2) still
    // finds Length, while a swap in a four-letter word (limit 1) finds nothing.
    if (word.size() <= 2) return 0;
    if (word.size() <= 4) return 1;
    if (word.size() <= 8) return 2;
    return 3;
}

// The names closest to word, at most three, none farther than the word's tolerance.
std::vector<std::string> Closest(const std::string& word, const std::vector<std::string>& names) {
    const int tolerance = Tolerance(word);
    // Starting one above the limit lets the first name within it become the best.
    int best = tolerance + 1;
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // Names that differ in letter case alone count once, and the first one met gives the
        // spelling shown. The order of the list therefore matters: VisibleNames puts inner scopes
        // first.
        if (name.empty() || !seen.insert(Upper(name)).second) continue;
        int d = EditDistance(word, name);
        // A distance of 0 is the word itself, which would be no help as a suggestion. The test
        // against the tolerance is not covered by the one against best: a name at tolerance + 1
        // equals the starting value of best and would be collected.
        if (d == 0 || d > tolerance || d > best) continue;
        // A nearer name throws out those gathered so far. With distances 2, 2, 1, 1 the result is
        // the last two names, in the order of the list.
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
    // Nameless symbols and those called "[]" are passed over, as neither is a name to suggest. The
    // walk follows Next, so a caller that wants declaration order must reverse the result, as
    // MemberNotes does.
    for (const TSymbol* s = list; s; s = s->Next)
        if (s->Name != "[]" && !s->Name.empty()) names.push_back(DisplayName(s));
}

// Every name visible at the current token: the open scopes from the innermost, the globals,
// and the keywords of the context.
std::vector<std::string> VisibleNames(const TParser& parser) {
    // Names are added from the inside out, and a name hidden by an inner one may appear twice.
    // Closest drops the repeat and keeps the inner spelling.
    std::vector<std::string> names;
    for (const TScopeNode* node = parser.C.Scope; node; node = node->Outer) {
        // A class scope makes the members of its ancestors visible too, so the walk climbs through
        // Parent before it goes on to the next outer scope.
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
    // In a header the keywords of context 1 are candidates as well, next to the header's own set.
    // Words in both sets do no harm, since Closest counts them once.
    if (parser.Context == Context::Header) keywords(1);
    return names;
}

// ---- the units in the unit folders ----

// The text holds the word as a whole word, in any letter case.
bool Mentions(const std::string& text, const std::string& upperWord) {
    // This is a cheap filter that spares compiling a unit that cannot declare the word. It also
    // accepts a mention in a comment or a string, so a hit proves nothing until UnitNames confirms
    // it.
    const std::string upper = Upper(text);
    for (size_t at = upper.find(upperWord); at != std::string::npos;
         at = upper.find(upperWord, at + 1)) {
        // Both neighbours must be no word characters, or lie outside the text. Looking for STEP in
        // "stepper step", the hit at 0 fails because a P follows, and the search goes on to the
        // hit at 8.
        bool before = at == 0 || !IsWordChar(upper[at - 1]);
        size_t end = at + upperWord.size();
        bool after = end >= upper.size() || !IsWordChar(upper[end]);
        if (before && after) return true;
    }
    return false;
}

// The text's first word, after blanks and comments, is UNIT.
bool StartsAsUnit(const std::string& text) {
    // Steps over blanks and the three comment forms until something else is met. A comment that is
    // not closed moves i to the end of the text, so no first word is found and the answer is
    // false.
    size_t i = 0;
    while (i < text.size()) {
        // The cast keeps bytes above 127 from turning negative where char is signed, which would
        // make them count as blanks.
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
    // The character after the four letters is checked too, so a text starting with "units" is
    // refused. At this point i is at most the size of the text, which substr accepts.
    return Upper(text.substr(i, 4)) == "UNIT" && (i + 4 >= text.size() || !IsWordChar(text[i + 4]));
}

// The names a unit file declares in its own interface (not those of the units it uses), or
// none when it does not compile; each file is compiled once per compilation.
const std::vector<std::string>& UnitNames(Compilation& c, const fs::path& path) {
    // The empty list is stored before the file is compiled. A file that fails keeps that empty
    // list, and later questions about it are answered from the cache without compiling it again.
    auto [entry, added] = c.UnitNames.try_emplace(path.string());
    if (!added) return entry->second;
    CompileOptions options;
    options.UnitFolders = c.UnitFolders;
    // The unit is compiled in a Compilation of its own, so its symbols do not mix with those of
    // the program whose error is being explained. The folders are copied over, and SourcePath
    // becomes the unit's own folder.
    Compilation scratch(options);
    scratch.UnitsPath = c.UnitsPath;
    scratch.InstalledUnitsPath = c.InstalledUnitsPath;
    scratch.SourcePath = path.parent_path().string() + "/";
    // Created outside the try block because the handler below still reads InterfaceStart from it,
    // and after scratch so that it is destroyed before the compilation it refers to.
    auto compiler = std::make_unique<TCompiler>(scratch, std::make_unique<TFileProvider>(path));
    try {
        // The names are collected when Compile ends by throwing UnitChecked. A compile error
        // leaves the list empty, and other exceptions go up to WordNotes, which ignores those
        // derived from std::exception.
        compiler->Compile();
    } catch (const UnitChecked&) {
        // Symbols are linked newest first, so the walk starts at the last declaration and stops at
        // InterfaceStart, before it reaches what came earlier, such as the symbols of used units.
        for (const TSymbol* s = scratch.Symbols; s && s != compiler->InterfaceStart; s = s->Next)
            entry->second.push_back(s->Name);
    } catch (const CompilerException&) {
    }
    return entry->second;
}

// The first unit of the unit folders, in the order units are looked for, that declares word.
std::string UnitFor(Compilation& c, const std::string& word) {
    // The source's own folder comes first, then the unit folders, then the two library paths. This
    // order decides which unit is named when several declare the word.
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
        // The canonical path makes one folder reached by two spellings count once. A folder that
        // does not exist or cannot be resolved is skipped without an error.
        if (ec || !seenFolders.insert(canonical.string()).second) continue;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(canonical, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".pas" && it->is_regular_file(ec))
                files.push_back(it->path());
        // A directory is listed in no fixed order; sorting makes the same folders give the same
        // suggestion each time.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // A unit found in an earlier folder hides one of the same name in a later folder, even
            // if the earlier one cannot be read or does not declare the word. It is marked as seen
            // before those tests for that reason.
            if (!seenUnits.insert(file.stem().string()).second) continue;
            std::string text, why;
            if (!ReadWholeFile(file.string(), text, why)) continue;
            // The text tests come before UnitNames because that call may compile the whole file.
            if (!StartsAsUnit(text) || !Mentions(text, word)) continue;
            const std::vector<std::string>& names = UnitNames(c, file);
            // An exact comparison: word has to be in the upper-case form in which symbols keep
            // their Name.
            if (std::find(names.begin(), names.end(), word) != names.end())
                return file.stem().string();
        }
    }
    return std::string();
}

// Takes the place from the captured site instead of a parser, since these notes are made after the
// error was caught, when the parser no longer has to stand at the word.
Note NoteAtWord(const WordSite& site, NoteKind kind, const std::vector<std::string>& args = {}) {
    return Note{site.Line, site.Column, site.FileName, NoteText(kind, args)};
}

// Expects the word in upper case and returns a pointer into the constant table, or null when the
// word is not listed.
const ForeignWord* Foreign(const std::string& upperWord) {
    for (const ForeignWord& f : ForeignWords)
        if (upperWord == f.word) return &f;
    return nullptr;
}

bool IsExponent(const std::string& upperWord) {
    // A lone E counts as well, because in 1.5e-3 the sign ends the word right after the letter. So
    // E and E10 are accepted and E5X is not. WordNotes asks this just for a word that touches the
    // number before it.
    if (upperWord.empty() || upperWord[0] != 'E') return false;
    return std::all_of(upperWord.begin() + 1, upperWord.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// An unknown kind gives an empty text. Arguments are copied in without being scanned again, so a %
// inside a name stays as it is.
std::string NoteText(NoteKind kind, const std::vector<std::string>& arguments) {
    const char* text = "";
    for (const NoteEntry& entry : NoteTable)
        if (entry.kind == kind) text = entry.text;
    std::string out;
    for (const char* p = text; *p; ++p) {
        // In "%1 is not a member of %2" the %2 gives index 1, the second argument. An index past
        // the arguments adds nothing, and a % without a digit from 1 to 9 is copied. Looking at
        // p[1] is fine at the last character, where it is the terminating zero.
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

// Places the note where the source stands now, so it has to be called before the parser moves on.
// NoteAtWord does the same job for a captured place.
Note NoteAt(const TSource& source, NoteKind kind, const std::vector<std::string>& arguments) {
    return source.NoteHere(NoteText(kind, arguments));
}

// Tries the spellings from the most to the least faithful to what was written: the recorded
// Spelling, then a method's DeclaredName, and Name as the last resort. A null symbol gives an
// empty string.
std::string DisplayName(const TSymbol* s) {
    if (!s) return std::string();
    if (!s->Spelling.empty()) return s->Spelling;
    if (auto method = As<TMethod>(s); method && !method->DeclaredName.empty())
        return method->DeclaredName;
    if (Is<TBaseType>(s)) return TypeName(s);
    // FlashName is used when it differs from Name in letter case alone. If it is a different word,
    // showing it would confuse the reader, who knows the symbol by Name.
    if (!s->FlashName.empty() && Upper(s->FlashName) == s->Name) return s->FlashName;
    return s->Name;
}

// Gives the type as it would be written in a declaration. A null type stands for the missing
// result of a procedure, so the text for it fits into notes such as "the left side is %1".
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
        // Nested arrays with bounds are folded into one pair of brackets: an array[0..2] of
        // array[1..4] of Integer is shown as array[0..2, 1..4] of Integer. The loop stops at an
        // open array, which has no bounds to show, and leaves a at the innermost array folded in,
        // whose element type ends the text.
        for (;;) {
            bounds += std::to_string(a->LowBound) + ".." + std::to_string(a->HighBound);
            auto inner = As<TArray>(a->ElementType);
            if (!inner || inner->Open) break;
            bounds += ", ";
            a = inner;
        }
        return "array[" + bounds + "] of " + TypeName(a->ElementType);
    }
    // A routine type without a name is written out in full, for example function(a: Integer):
    // Boolean of object. One with a name falls through to DisplayName.
    if (auto prototype = As<TPrototype>(type); prototype && prototype->Name.empty()) {
        std::string text = prototype->ResultType ? "function" : "procedure";
        std::string list = ParameterListText(prototype);
        if (prototype->ResultType) list += ": " + TypeName(prototype->ResultType);
        return text + list + (prototype->OfObject ? " of object" : "");
    }
    return DisplayName(type);
}

// Gives a heading such as TFoo.Bar(const a: Integer; b: String (optional)). The name is filled in
// for a TMethod alone, so for other routines the text starts at the parenthesis. Without
// parameters it ends in "()", on which ArgumentNotes relies.
std::string ParameterListText(const TFunction* routine) {
    std::string name;
    if (auto method = As<TMethod>(routine)) {
        name = DisplayName(method);
        if (method->OwnerClass) name = DisplayName(method->OwnerClass) + "." + name;
    }
    std::vector<const TParameter*> parameters;
    // The alias parameter is kept apart from the Parameters list, so it is added by hand, ahead of
    // the others.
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

// Counts the insertions, deletions and replacements that turn one name into the other, ignoring
// letter case. There is no swap operation: LENGHT and LENGTH differ by two replacements, so the
// result is 2.
int EditDistance(const std::string& a, const std::string& b) {
    const std::string x = Upper(a);
    const std::string y = Upper(b);
    // One row of the usual table is enough. After step i, row[j] holds the distance between the
    // first i characters of x and the first j of y; at the start it is j, as j insertions build
    // that prefix from nothing.
    std::vector<int> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal value.
            int above = row[j];
            // The three choices are a deletion, an insertion, and a replacement, which costs 1 if
            // the characters differ and 0 if they match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] != y[j - 1])});
            diagonal = above;
        }
    }
    return row[y.size()];
}

std::shared_ptr<const WordSite> CaptureWord(const TParser& parser) {
    return CaptureWord(parser, ErrorCause());
}

// Copies everything the notes will need, because it is gone later: while the exception unwinds,
// guards such as BlockGuard and ContextGuard put back the parser's earlier state.
std::shared_ptr<const WordSite> CaptureWord(const TParser& parser, const ErrorCause& cause) {
    auto site = std::make_shared<WordSite>();
    site->FileName = parser.FileName();
    site->Line = parser.TokenLine;
    site->Column = parser.TokenColumn;
    site->Cause = cause;
    site->Block = parser.Block;
    site->Found = parser.Current;
    site->FoundText = parser.RawText;
    // ResultOf may be left over from an earlier call, so it counts only if the current token is
    // the very dot recorded with it.
    if (parser.ResultOf && parser.ResultDot == parser.Here() && parser.Current == Token::Dot)
        site->ResultOf = DisplayName(parser.ResultOf);
    // A character that starts no token leaves the token before it current: it is no word.
    if (cause.Kind == CauseKind::UnknownSymbol) return site;
    // Serves the case where the foreign word was accepted as a name and the error came at the next
    // token, as at the ";" after virtual. If the current token is itself a word, that word is the
    // one to explain.
    if (!IsWordToken(parser.Current) && parser.PreviousToken == Token::Identifier) {
        site->PreviousWord = parser.PreviousValue;
        site->PreviousLine = parser.PreviousLine;
        site->PreviousColumn = parser.PreviousColumn;
    }
    site->NamesNothing = parser.Current == Token::Identifier;
    if (site->NamesNothing) {
        site->Word = parser.Value;
        site->Spelling = parser.RawText;
        // Touching tells 1.5e3 from a number followed by a separate word: a gap between them rules
        // out an exponent.
        site->AfterNumber = parser.Touching && parser.PreviousToken == Token::Number;
        // Collected here since it depends on the open scopes and the keyword context of this
        // moment.
        site->VisibleNames = VisibleNames(parser);
    }
    return site;
}

TypeFacts FactsOf(const TSymbol* type) {
    // Sorts a type into the broad classes that decide which advice fits. A null type gives None,
    // and a base type outside the six names gives Other. TOBJECT is a base type here, so it
    // becomes Object and not Class.
    auto classOf = [](const TSymbol* t) {
        if (!t) return TypeClass::None;
        if (Is<TBaseType>(t)) {
            static constexpr std::array<std::pair<const char*, TypeClass>, 6> Classes = {{
                {"CHAR", TypeClass::Char},
                {"STRING", TypeClass::String},
                {"INTEGER", TypeClass::Integer},
                {"DOUBLE", TypeClass::Double},
                {"BOOLEAN", TypeClass::Boolean},
                {"TOBJECT", TypeClass::Object},
            }};
            for (const auto& [name, c] : Classes)
                if (t->Name == name) return c;
            return TypeClass::Other;
        }
        if (Is<TClass>(t)) return TypeClass::Class;
        if (Is<TArray>(t)) return TypeClass::Array;
        if (Is<TPrototype>(t)) return TypeClass::Routine;
        if (Is<TBaseTypeAlias>(t)) return TypeClass::Alias;
        return TypeClass::Other;
    };
    TypeFacts facts;
    facts.Name = TypeName(type);
    facts.Class = classOf(type);
    // An alias keeps the class Alias and carries what it stands for beside it. For an alias of
    // Integer, Class is Alias, AliasOf is Integer and AliasedName is "Integer", which lets a note
    // name both types.
    if (auto alias = As<TBaseTypeAlias>(type)) {
        facts.AliasOf = classOf(alias->AliasedType);
        facts.AliasedName = TypeName(alias->AliasedType);
    }
    return facts;
}

// Tries the explanations from the surest to the vaguest and returns at the first that fits. The
// flag returned with the notes says that they explain the error by themselves, in which case
// AddNotes drops the others.
WordFindings WordNotes(const WordSite& site, Compilation& compilation, SourceTexts& texts) {
    // A foreign word just before a token that cannot follow it (procedure Show; virtual;).
    if (const ForeignWord* f = Foreign(site.PreviousWord); f && !f->typeOnly)
        return {{Note{site.PreviousLine, site.PreviousColumn, site.FileName,
                      NoteText(f->kind, {Lower(site.PreviousWord)})}},
                true};
    // From here on the question is about the current token, so it ends if that token is not a name
    // that stands for nothing.
    if (!site.NamesNothing) return {};
    const std::string& word = site.Word;
    const CauseKind kind = site.Cause.Kind;
    // It explains the error, unless it starts the statement that a missing ';' runs into.
    if (const ForeignWord* f = Foreign(word); f && (!f->typeOnly || kind == CauseKind::TypeStart))
        return {{NoteAtWord(site, f->kind, {Lower(word)})}, kind != CauseKind::Separator};
    if (site.AfterNumber && IsExponent(word))
        return {{NoteAtWord(site, NoteKind::NoExponent)}, true};
    // A name required by a declaration (the one repeated in a heading) is not looked up.
    const bool reference = kind != CauseKind::ExpectedWord;
    if (reference) {
        // The reference stays good until Lines is asked for a different file, which does not
        // happen while it is in use here.
        const auto& lines = texts.Lines(site.FileName);
        if (int line = DeclaredBelow(lines, word, {site.Line, site.Column}); line > 0)
            return {
                {NoteAtWord(site, NoteKind::DeclaredBelow, {site.Spelling, std::to_string(line)})}};
    }
    std::string unit;
    try {
        // Asked before the near spellings: a unit that declares exactly this word is a better
        // answer than a name that merely looks like it. If the search throws, unit stays empty and
        // the spellings are still tried.
        unit = UnitFor(compilation, word);
    } catch (const std::exception&) {
        // A unit that cannot be read tells nothing about the word.
    }
    if (!unit.empty()) return {{NoteAtWord(site, NoteKind::DeclaredInUnit, {site.Spelling, unit})}};
    std::vector<std::string> close = Closest(word, site.VisibleNames);
    if (!close.empty()) return {{NoteAtWord(site, NoteKind::DidYouMean, {Alternatives(close)})}};
    return {};
}

// Keeps the lines of one file, so repeated questions about the same file split its text once.
// Asking for another file overwrites them, which changes what an earlier returned reference shows.
// A file that no compiler in the chain has gives no lines.
const std::vector<std::string>& SourceTexts::Lines(const std::string& fileName) {
    if (fileName == file_) return lines_;
    file_ = fileName;
    lines_.clear();
    for (TCompiler* c = compilation_.FirstCompiler; c; c = c->NextCompiler.get())
        if (c->FileName() == fileName) {
            lines_ = SplitLines(c->Provider().WholeText());
            break;
        }
    return lines_;
}

// Returns the source text from one place up to, but not including, the other, with blanks trimmed
// at both ends. In "x := a + b;" from column 6 to column 8 the cut is "a " and the result "a". An
// empty result means there is nothing fit to quote.
std::string SourceTexts::Between(const std::string& fileName, TokenPlace from, TokenPlace to) {
    constexpr size_t Longest = 40; // a longer text is named "it" instead of quoted
    // Columns count from 1, and the end must lie after the start on the same line. Checking this
    // first keeps the subtractions below from going negative and turning into huge sizes.
    if (from.Line <= 0 || from.Line != to.Line || from.Column < 1 || to.Column <= from.Column)
        return std::string();
    const auto& lines = Lines(fileName);
    if (static_cast<size_t>(from.Line) > lines.size()) return std::string();
    const std::string& line = lines[static_cast<size_t>(from.Line - 1)];
    const auto start = static_cast<size_t>(from.Column - 1);
    if (start >= line.size()) return std::string();
    std::string text = line.substr(start, static_cast<size_t>(to.Column - from.Column));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.erase(0, 1);
    // Measured after trimming, so blanks do not count towards the limit; a text of exactly 40
    // characters is still returned.
    return text.size() > Longest ? std::string() : text;
}

// A keyword of some context (PROCEDURE among statements is read as a name).
bool IsKeyword(const std::string& upperWord) {
    // AddNotes uses this to avoid saying that a keyword is not declared when it was merely read as
    // a name in the wrong context.
    for (int context = 0; context < KeywordContexts; ++context)
        if (MatchKeyword(upperWord, context) != Token::Identifier) return true;
    return false;
}

// The kinds of the token checks: what they found may be a name that is not declared.
bool IsTokenCheck(CauseKind kind) {
    return kind == CauseKind::ExpectedToken || kind == CauseKind::Separator ||
           kind == CauseKind::CaseArm || kind == CauseKind::CaseLabel;
}

// Replaces the notes of a caught error with the final set. An error without a captured word keeps
// the notes it has.
void AddNotes(CompilerException& error, Compilation& compilation) {
    if (!error.Word) return;
    // The site is taken out of the error, so a second call for the same error returns at once and
    // does not add the notes again.
    const std::shared_ptr<const WordSite> site = std::move(error.Word);
    error.Word.reset();
    SourceTexts texts(compilation);
    WordFindings word = WordNotes(*site, compilation, texts);
    // A word that explains the error by itself makes the other notes noise, including those given
    // where the error was raised.
    if (word.Explains) {
        error.Notes = std::move(word.Notes);
        return;
    }
    // The notes on the cause come first. After them goes one of three things: what was found about
    // the word, else the notes the error was raised with, else the plain statement that the name
    // is not declared. That last one is added beside notes on the cause just for the token checks,
    // where an undeclared name may be the real reason.
    std::vector<Note> notes = CauseNotes(*site, error, texts);
    if (!word.Notes.empty()) {
        notes.insert(notes.end(), word.Notes.begin(), word.Notes.end());
    } else if (!error.Notes.empty()) {
        notes.insert(notes.end(), error.Notes.begin(), error.Notes.end());
    } else if (site->NamesNothing && site->Cause.Kind != CauseKind::ExpectedWord &&
               (notes.empty() || IsTokenCheck(site->Cause.Kind)) && !IsKeyword(site->Word)) {
        notes.push_back(NoteAtWord(*site, NoteKind::NotDeclared, {site->Spelling}));
    }
    error.Notes = std::move(notes);
}

// Here lacking is the class in which the search for the member failed. Null means there was no
// class to search, as when INHERITED is used without an ancestor, and cls is then the class to
// name.
std::vector<Note> MemberNotes(const TParser& parser, TClass* cls, TClass* lacking) {
    if (!lacking) return {NoteAt(parser, NoteKind::NoAncestor, {DisplayName(cls)})};
    std::vector<Note> notes{
        NoteAt(parser, lacking->Parent ? NoteKind::NotAMemberOfAncestors : NoteKind::NotAMember,
               {parser.RawText, DisplayName(lacking)})};
    std::vector<std::string> members;
    std::set<std::string> seen;
    // Goes from the class up to its ancestors, so a member declared again in a derived class is
    // listed once, with the derived spelling and position.
    for (const TClass* c = lacking; c; c = c->Parent) {
        std::vector<std::string> own;
        AddNames(c->Members, own);
        for (auto it = own.rbegin(); it != own.rend(); ++it) // in declaration order
            if (seen.insert(Upper(*it)).second) members.push_back(*it);
    }
    if (members.empty()) return notes;
    // A near spelling makes the list of members unnecessary, so the notes end there.
    std::vector<std::string> close = Closest(parser.Value, members);
    if (!close.empty()) {
        notes.push_back(NoteAt(parser, NoteKind::DidYouMean, {Alternatives(close)}));
        return notes;
    }
    constexpr size_t Shown = 8;
    NoteKind kind = NoteKind::MembersAre;
    // Up to eight members are shown in full and in declaration order. With twelve, say, they are
    // sorted by distance from the word, the first eight are kept and the note speaks of the
    // nearest ones.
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
    // A missing parameter is reported first. Without one, the call had too many arguments, and the
    // wording depends on whether the routine takes parameters at all.
    std::string list = ParameterListText(routine);
    if (missing)
        return {
            // missing has to be a TParameter, as the result of the cast is used without a test.
            NoteAt(parser, NoteKind::MissingArgument,
                   {DisplayName(missing) + ": " + TypeName(As<TParameter>(missing)->Type), list})};
    // The alias parameter counts as a parameter though it is not in the list. With neither, the
    // heading ends in "()", and cutting two characters turns TFoo.Bar() into TFoo.Bar.
    if (!routine->Parameters && !(As<TMethod>(routine) && As<TMethod>(routine)->AliasParameter))
        return {NoteAt(parser, NoteKind::NoArguments, {list.substr(0, list.size() - 2)})};
    return {NoteAt(parser, NoteKind::TooManyArguments, {list})};
}

std::vector<Note> HandlerNotes(const TParser& parser) {
    return {NoteAt(parser, NoteKind::HandlerRule), NoteAt(parser, NoteKind::HandlerForm)};
}

// Records both types as facts at the moment of the error, along with the place where the
// expression starts, so the notes can quote it later.
ErrorCause TypeCause(const TSymbol* wanted, const TSymbol* found, TokenPlace start) {
    ErrorCause cause;
    cause.Kind = CauseKind::ExpectedType;
    cause.Wanted = FactsOf(wanted);
    cause.Found = FactsOf(found);
    cause.Start = start;
    return cause;
}

// Uses the same two fields as the other causes with another meaning: Wanted holds the left operand
// and Found the right one. The three places mark where each operand and the operator stand.
ErrorCause OperandsCause(const OperandPlaces& places, const TSymbol* left, const TSymbol* right) {
    ErrorCause cause;
    cause.Kind = CauseKind::Operands;
    cause.Operator = places.Operator;
    cause.Wanted = FactsOf(left);
    cause.Found = FactsOf(right);
    cause.Start = places.Left;
    cause.OperatorAt = places.OperatorAt;
    cause.RightStart = places.Right;
    cause.Chained = places.Chained;
    return cause;
}

// Wanted is the target of the assignment and Found the value assigned to it.
ErrorCause AssignmentCause(const TSymbol* target, const TSymbol* value) {
    ErrorCause cause;
    cause.Kind = CauseKind::Assignment;
    cause.Wanted = FactsOf(target);
    cause.Found = FactsOf(value);
    auto derived = As<TClass>(value);
    // Starts at the parent, so a value of the target's own class does not count as derived. The
    // ancestors are compared as symbols, not by name, and a value that is no class leaves the loop
    // without a step.
    for (const TClass* up = derived ? derived->Parent : nullptr; up; up = up->Parent)
        cause.Derived = cause.Derived || up == target;
    return cause;
}

} // namespace velkaro
