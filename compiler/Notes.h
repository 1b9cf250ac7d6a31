// The notes that follow a compile error: what the compiler knows about its cause and what to
// write instead. Every text is in the one table of Notes.cpp; the functions here choose the
// notes for a situation and fill in its names.
//
// Two ways in. A site that knows the cause (a type mismatch, a missing argument) gives its notes
// with the error. A word error (TParser::WordError: the current token may be a word the writer
// meant otherwise) carries what was written there (CaptureWord), and the compile entry adds the
// notes about it once the error is caught (AddWordNotes): only then are the units of the unit
// folders looked through, each compiled at most once per compilation.
#pragma once

#include "compiler/Source.h"

#include <memory>
#include <string>
#include <vector>

namespace velkaro {

class Compilation;
class TParser;
class TSymbol;
class TClass;
class TFunction;

enum class NoteKind : uint8_t {
    DeclaredInUnit, // a unit in the unit folders declares the unknown word
    DidYouMean,     // declared names close to the unknown word
    NotAMember,     // the member and the class that lacks it
    NotAMemberOfAncestors,
    MembersAre,       // the class's members, when none is close
    NearestMembers,   // the members closest to the word, when the class has many
    NoAncestor,       // INHERITED in a class without a parent
    MissingArgument,  // the parameter left without an argument, and the parameter list
    TooManyArguments, // the parameter list
    NoArguments,      // a routine without parameters given arguments
    MethodsReplace,   // virtual, override ...
    NoBreak,
    NoContinue,
    NoWith,
    NoExceptions, // try, except, finally, raise
    NoExponent,   // 1.5e3
    NoWriteln,
    NoReal,           // real, single, extended
    NoIntegerSizes,   // longint, byte, word ...
    NeedsConstructor, // a class without a parent that needs a constructor of its own
    HandlerRule,      // an event handler assigned from outside its object
    HandlerForm,
    OperandTypes,    // the two sides of an operator
    AssignedTypes,   // the target and the value of an assignment or a default
    CharIsNotString, // a Char where a String is wanted
    AncestorTarget,  // an object stored into a variable of an ancestor class
    CastAfterAssign, // Class(x) right after := is read as a construction
    UnitLookedIn,    // the files a unit was looked for in
};

// The text of a note, its %1, %2 ... replaced by the arguments.
std::string NoteText(NoteKind kind, const std::vector<std::string>& arguments = {});

// A note at the current token of a source.
Note NoteAt(const TSource& source, NoteKind kind, const std::vector<std::string>& arguments = {});

// How a type or a symbol is named in notes: as the user wrote it.
std::string TypeName(const TSymbol* type);
std::string DisplayName(const TSymbol* symbol);
// name(a: Integer; b: String) of a routine or procedure type.
std::string ParameterListText(const TFunction* routine);

// Levenshtein distance of two words, ignoring letter case.
int EditDistance(const std::string& a, const std::string& b);

// The current token of a word error (TParser::WordError), as the notes about it need it once
// the error is caught: by then the scopes that were open at the token are closed.
struct WordSite {
    std::string FileName;
    int Line = 0; // the token's position
    int Column = 0;
    bool NamesNothing = false; // the token is a word that names nothing (an Identifier)
    std::string Word;          // then: its value (upper case) and its spelling
    std::string Spelling;
    bool AfterNumber = false; // it follows a number without a gap
    // The token cannot be a word, and the one before it was a word that names nothing: that
    // word and where it is.
    std::string PreviousWord;
    int PreviousLine = 0;
    int PreviousColumn = 0;
    std::vector<std::string> VisibleNames; // when NamesNothing: every name visible at the token
};

// What the notes about a word error need of the parser's current token.
std::shared_ptr<const WordSite> CaptureWord(const TParser& parser);

// The notes about the word of a word error, from what was written there: a word the language
// does not have, an exponent, an unknown word (a unit that declares it, a close declared name).
// The units of the unit folders are compiled once per compilation (Compilation::UnitNames).
std::vector<Note> WordNotes(const WordSite& site, Compilation& compilation);

// The notes step of a compile, once its error is caught: the notes about the error's word
// replace those given, when there are any.
void AddWordNotes(CompilerException& error, Compilation& compilation);

// "Unknown member" in cls: the class that lacks the current word (none: cls has no ancestor
// for INHERITED) and its nearest members.
std::vector<Note> MemberNotes(const TParser& parser, TClass* cls, TClass* lacking);

// A call whose argument list is too short (missing is the first parameter left without an
// argument) or too long (missing is none).
std::vector<Note> ArgumentNotes(const TParser& parser, const TFunction* routine,
                                const TSymbol* missing);

// An event handler named where its object is not the current one (a word that names nothing
// there is told as any unknown word: the site raises a word error with these notes).
std::vector<Note> HandlerNotes(const TParser& parser);

// Two types that do not go together; assigned tells a target and its value from two operands.
std::vector<Note> TypeNotes(const TParser& parser, const TSymbol* left, const TSymbol* right,
                            bool assigned);

} // namespace velkaro
