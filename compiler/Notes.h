// The notes that follow a compile error: what the compiler knows about its cause and what to
// write instead. Every text is in the one table of Notes.cpp; the functions here choose the
// notes for a situation and fill in its names.
#pragma once

#include "compiler/Source.h"

#include <string>
#include <vector>

namespace velkaro {

class TParser;
class TSymbol;
class TClass;
class TFunction;

enum class NoteKind : uint8_t {
    DeclaredInUnit,   // a unit in the unit folders declares the unknown word
    DidYouMean,       // declared names close to the unknown word
    NotAMember,       // the member and the class that lacks it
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
    NoExceptions,     // try, except, finally, raise
    NoExponent,       // 1.5e3
    NoWriteln,
    NoReal,           // real, single, extended
    NoIntegerSizes,   // longint, byte, word ...
    NeedsConstructor, // a class without a parent that needs a constructor of its own
    HandlerRule,      // an event handler assigned from outside its object
    HandlerForm,
    OperandTypes,     // the two sides of an operator
    AssignedTypes,    // the target and the value of an assignment or a default
    CharIsNotString,  // a Char where a String is wanted
    AncestorTarget,   // an object stored into a variable of an ancestor class
    CastAfterAssign,  // Class(x) right after := is read as a construction
    UnitLookedIn,     // the files a unit was looked for in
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

// The notes for an error at the parser's current token, from what was written there: an
// unknown word (a unit that declares it, a close declared name), a word the language does not
// have, an exponent. Empty when the message is not one an unknown word causes.
std::vector<Note> WordNotes(const TParser& parser, const std::string& message);

// "Unknown member" in cls: the class that lacks the current word (none: cls has no ancestor
// for INHERITED) and its nearest members.
std::vector<Note> MemberNotes(const TParser& parser, TClass* cls, TClass* lacking);

// A call whose argument list is too short (missing is the first parameter left without an
// argument) or too long (missing is none).
std::vector<Note> ArgumentNotes(const TParser& parser, const TFunction* routine,
                                const TSymbol* missing);

// An event handler named where its object is not the current one.
std::vector<Note> HandlerNotes(const TParser& parser);

// Two types that do not go together; assigned tells a target and its value from two operands.
std::vector<Note> TypeNotes(const TParser& parser, const TSymbol* left, const TSymbol* right,
                            bool assigned);

} // namespace velkaro
