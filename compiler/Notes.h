// The notes that follow a compile error: what the compiler knows about its cause and what to
// write instead. Every text is in the one table of Notes.cpp; the functions here choose the
// notes for a situation and fill in its names.
//
// Two ways in. A site that knows the whole story (a missing argument) gives its notes with the
// error. A word error (TParser::WordError, TParser::Fault) carries what was written at its token
// (CaptureWord) and what its place knew of the cause (ErrorCause: the token a check required, the
// types of a mismatch and where the value starts, the block a missing END would close), all as
// values; the compile entry chooses the notes from the cause's kind and the word once the error
// is caught (AddNotes). Only then are the sources read again to quote a value or to look for a
// declaration further down, and the units of the unit folders looked through, each compiled at
// most once per compilation.
#pragma once

#include "compiler/Lexer.h"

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
    // the words that name nothing
    NotDeclared,
    DeclaredBelow, // declared further down the same file
    NoGoto,        // goto, label
    NoForward,
    NoRecords,
    NoSets,
    NoPointers,
    // token checks
    ExpectedBefore, // the token required and the one found
    CloseBlock,     // the keyword that closes the open block
    AfterCaseArm,
    LastArmToo,
    CaseList,
    CaseRange,
    AssignNotEqual, // = where := was required
    ForVariable,
    // values of the wrong type
    FoundType,
    FoundNoValue,
    AliasOfType,
    ConvertIt,
    ConvertRight,
    ConvertLeft,
    ToInteger,
    CharCode,
    CharOfCode,
    CharOfString,
    Condition,
    IntToStrInstead, // FloatToStr of an Integer
    NoTrunc,         // Trunc of an Integer
    IntegerOperator, // div, mod and the shifts of a Double
    Parentheses,     // a comparison joined with and / or
    ChainedComparison,
    // statements and operands that cannot start there
    StatementInherited,
    ValueInherited,
    GetTimerValue,
    NoSemicolonBeforeElse,
    ConstantNotAssigned,
    ArrayLiteralPlace,
    NoEnumerations,
    NoSubranges,
    TypeNotStatement,
    // the language's limits
    PropertyArgument,
    MethodArgument,
    ResultMember,
    HighLowConstant,
    HighLowParameter,
    HighLowOther,
    TypedConstant,
    StringElement,
    ClipConstructor,
    AlreadyDeclared,
    NoBody,
    ParameterType,
    InheritedField,
    ExitOutside,
    BoundValue,
    NegativeBound,
    NoMembers,
    DeclarationsFirst,
    NoNestedRoutines,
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

// How a type is named in the notes and what it is at bottom (an alias: what it stands for).
enum class TypeClass : uint8_t {
    None, // no value: a procedure's call
    Integer,
    Double,
    String,
    Char,
    Boolean,
    Object, // TObject, nil
    Class,
    Array,
    Routine,
    Alias,
    Other,
};
struct TypeFacts {
    std::string Name;
    TypeClass Class = TypeClass::None;
    TypeClass AliasOf = TypeClass::None; // for an alias: the class of the type it renames
    std::string AliasedName;
};
TypeFacts FactsOf(const TSymbol* type);

// What the place of an error knows about its cause, beyond the word written there: the notes
// step chooses the notes by the kind. Every fact is a value, since the symbols may be gone by
// the time the notes are chosen.
enum class CauseKind : uint8_t {
    Word,            // nothing beyond the word at the error
    ExpectedToken,   // a token check: Expected was required
    ExpectedWord,    // the word Name was required (a declared name repeated)
    Separator,       // after a statement: ';', or the keyword that closes the open block
    CaseArm,         // after a CASE arm's statement: its ';'
    CaseLabel,       // after a CASE label: its ':'
    EndOfText,       // the text ended while a block was open
    ExpectedType,    // a value of type Wanted was needed; the one from Start is of type Found
    Operands,        // an operator (Operator) whose sides Wanted (left, from Start) and Found
                     // (right, from RightStart) do not go together
    Assignment,      // a value of type Found for a target of type Wanted
    StatementStart,  // no statement starts with the token
    OperandStart,    // no operand starts with the token
    TypeStart,       // no type starts with the token
    ObjectArgument,  // in an object argument, the member Name of Owner is no field (Member)
    TypeStatement,   // a statement that starts with the type Name
    HighLow,         // HIGH or LOW of no array variable (a constant Name with Bounds)
    TypedConstant,   // the constant Name declared with a type that is no array
    StringElement,   // s[i] := c on a String variable
    ClipConstructor, // the constructor of Name, derived from a player class, that does not
                     // make the object first (with Detail, the constructor Owner, the player's)
    UnknownSymbol,   // a character (Name) that starts no token
    Redeclared,      // a declaration of Name, which is declared already (Owner: where)
    NoBody,          // the method Name has no definition (Owner: its heading)
    ParameterType,   // a parameter's type written out, repeated in a definition
    InheritedMember, // INHERITED of Name, which is no method
    ExitOutside,     // EXIT where no routine's body is
    Bound,           // an array type's bound that is no number or Integer constant
    NoMembers,       // a '.' after a value of type Found, which is of no class
};
struct ErrorCause {
    CauseKind Kind = CauseKind::Word;
    Token Expected = Token::Identifier;
    Token Operator = Token::Identifier;
    TypeFacts Wanted, Found;
    TokenPlace Start, OperatorAt, RightStart;
    bool Chained = false; // Operands: a comparison whose left side is a comparison
    bool Derived = false; // Assignment: the value's class derives from the target's
    bool Member = false;  // ObjectArgument: a method (else a property)
    bool Bounds = false;  // HighLow: Name is a constant array from Low to High
    int Low = 0, High = 0;
    std::string Name, Owner, Detail;
};

// The current token of a word error (TParser::WordError), as the notes about it need it once
// the error is caught: by then the scopes that were open at the token are closed.
struct WordSite {
    std::string FileName;
    int Line = 0; // the token's position
    int Column = 0;
    Token Found = Token::Identifier;
    std::string FoundText;     // the token as written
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
    ErrorCause Cause;
    TBlock Block;
    std::string ResultOf; // the token is a '.' right after a call of this routine
};

// What the notes about a word error need of the parser's current token.
std::shared_ptr<const WordSite> CaptureWord(const TParser& parser);
std::shared_ptr<const WordSite> CaptureWord(const TParser& parser, const ErrorCause& cause);

// The notes about the word of a word error, from what was written there: a word the language
// does not have, an exponent (these explain the error by themselves), or an unknown word (a
// unit that declares it, a declaration further down the file, a close declared name). The
// units of the unit folders are compiled once per compilation (Compilation::UnitNames).
struct WordFindings {
    std::vector<Note> Notes;
    bool Explains = false; // the word alone is the cause: no other note is needed
};
class SourceTexts;
WordFindings WordNotes(const WordSite& site, Compilation& compilation, SourceTexts& texts);

// The notes about the cause that the place of the error knew (ErrorCause), at the error's
// position.
std::vector<Note> CauseNotes(const WordSite& site, const CompilerException& error,
                             SourceTexts& texts);

// The texts of the compilation's sources, read again when a note quotes one or looks further
// on in it.
class SourceTexts {
  public:
    explicit SourceTexts(Compilation& compilation) : compilation_(compilation) {}
    // The file's lines, as the compiler counts them; empty when it cannot be read again.
    const std::vector<std::string>& Lines(const std::string& fileName);
    // What is written from one place to another on one line, blanks trimmed; empty when the
    // two are on different lines or the text is longer than a note should quote.
    std::string Between(const std::string& fileName, TokenPlace from, TokenPlace to);

  private:
    Compilation& compilation_;
    std::string file_;
    std::vector<std::string> lines_;
};

// The notes step of a compile, once its error is caught: the notes about the error's cause
// come first, then those about its word; notes about the word replace those given by the
// site, and a word the writer may have meant otherwise but that nothing explains is at least
// said to be undeclared.
void AddNotes(CompilerException& error, Compilation& compilation);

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

inline ErrorCause CauseOf(CauseKind kind) {
    ErrorCause cause;
    cause.Kind = kind;
    return cause;
}

// The places of a binary operator's operands, from its left side's first token on.
struct OperandPlaces {
    Token Operator = Token::Identifier;
    TokenPlace Left, OperatorAt, Right;
    bool Chained = false; // a comparison whose left side is a comparison
};

// The causes of the type errors, from the types concerned: a value of the wrong type (from
// start), two operands that do not go together, and an assignment.
ErrorCause TypeCause(const TSymbol* wanted, const TSymbol* found, TokenPlace start);
ErrorCause OperandsCause(const OperandPlaces& places, const TSymbol* left, const TSymbol* right);
ErrorCause AssignmentCause(const TSymbol* target, const TSymbol* value);

// Where a word is declared at the outer level of a source (a global variable, constant, type,
// class or routine of a program or of a unit's interface) after a place, read with the lexer
// from the source's lines; 0 when it is not.
int DeclaredBelow(const std::vector<std::string>& lines, const std::string& upperWord,
                  TokenPlace after);

} // namespace velkaro
