// Code intelligence from the compiler: what it knows at a place of a source, for an editor. A
// query compiles the text up to the place, as the one-pass compiler reads it, with the symbol
// model it builds (the globals declared so far, the open routine's parameters and locals, the
// members of the class whose method is being compiled, every unit used), stops there without
// writing anything, and answers from what it found. An error after the place does not matter;
// after an error before it, the answer is what was known where the compilation stopped.
#pragma once

#include "compiler/Compile.h"

#include <optional>
#include <string>
#include <vector>

namespace velkaro {

// Texts in the answers (comments, declarations as written) are UTF-8, whatever the encoding of
// the file they come from; places count bytes of the file as the compiler reads it.

// A place in a source: the file as the compiler names it, line from 1, column from 1 in bytes.
struct SourcePlace {
    std::string FileName;
    int Line = 0;
    int Column = 0;
    bool operator==(const SourcePlace&) const = default;
};

enum class CandidateKind : uint8_t {
    Keyword,
    Variable,
    Field, // a variable of a class
    Constant,
    Parameter,
    Property,
    Routine, // a procedure or function of a program or unit
    Method,
    Constructor,
    Class,
    Type, // base types, aliases, procedure types
};

// What a name stands for: a completion candidate, a declaration, an outline entry.
struct Candidate {
    std::string Name;      // as written in its declaration
    CandidateKind Kind = CandidateKind::Keyword;
    std::string Detail;    // the type, or the parameter list and result of a routine
    std::string FlashName; // the name in the movie, when it is not Name
    std::string Owner;     // the class or the unit that declares it (none for a keyword)
    std::string Comment;   // the comment above its declaration, as one line
    SourcePlace Place;     // where it is declared (no file for keywords and base types)
};

struct Completion {
    std::vector<Candidate> Candidates; // in the order lookup would find them
    std::string Prefix;                // the part of the word written before the place
    bool Members = false;              // the members after a dot (or after INHERITED)
};

struct CallSignature {
    std::string Label; // Name(a: Integer; b: String): Integer
    // Where each parameter is in the label: byte offset and length, in declaration order.
    std::vector<std::pair<size_t, size_t>> Parameters;
    int Active = 0; // the parameter the place is on, from 0 (may be past the last)
    std::string Comment;
};

// The declaration of the word at a place, as a hover shows it.
struct Declaration {
    Candidate Symbol;
    std::string Text;             // the declaration as written in its source
    SourcePlace WordStart;        // the word the place is on, and its length in bytes
    int WordLength = 0;
};

struct OutlineEntry {
    Candidate Symbol;
    std::vector<OutlineEntry> Members; // of a class
};

struct QueryInput {
    std::string FileName;
    std::vector<std::string> Lines; // the editor's lines of the file
    int Line = 1;                   // the place: line from 1
    int Column = 1;                 // and the byte column from 1 of the character after it
    CompileOptions Options;         // unit folders and the editor's other tabs
};

// The names that may be written at the place: after `obj.` the members of obj's class and its
// ancestors; elsewhere the visible names and the keywords of the keyword context there.
Completion CompleteAt(const QueryInput& input);
// The call whose argument list the place is in, and the argument it is on.
std::optional<CallSignature> SignatureAt(const QueryInput& input);
// The declaration of the word at the place (its start, its middle or just after it).
std::optional<Declaration> DeclarationAt(const QueryInput& input);
// The classes with their members, routines, global variables, constants and types the file
// declares, in the order they are declared (the place is not read).
std::vector<OutlineEntry> OutlineOf(const QueryInput& input);

} // namespace velkaro
