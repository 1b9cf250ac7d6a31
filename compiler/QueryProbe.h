// What a query (compiler/Query.h) watches for in the compilation it runs. The query's text ends
// at the place it asks about with one mark character, which the lexer turns into the token
// QueryMark; the parser meets it like any token it does not expect and stops within a token or
// two. On the way the hooks below tell the probe what the compiler knew there: the keyword
// context and the calls open when the mark was read, the class whose members the parser wanted
// when it is after a dot, and the error or the end of text where it stopped, while the scopes
// are still open. A compile without a query has no probe: its hooks are never called, or are
// one test of Compilation::Query.
#pragma once

#include "compiler/Query.h"

namespace velkaro {

class TParser;
class TSymbol;
class TClass;
class TFunction;
class Compilation;

// The character the query's text ends with; only as the last character of the queried file
// is it the mark (anywhere else it is the unknown symbol it always was).
constexpr char QueryMarkCharacter = '\x7F';

// Which members may be written where the parser wants one.
enum class MemberChoice : uint8_t {
    OfInstance,  // obj.member: the members of the class and its ancestors but the constructors
    OfAncestors, // INHERITED member: every member of the ancestors
    OwnMethods,  // PROCEDURE Class.Method: the class's own methods
    Constructor, // Class.Create: the constructor a construction calls
    ArrayLength, // array.length
};

class QueryProbe {
  public:
    enum class Want : uint8_t { Names, Signature, Word, Declared };
    QueryProbe(Want want, std::string word, SourcePlace declared)
        : want_(want), word_(std::move(word)), declared_(std::move(declared)) {}

    // ---- the hooks ----
    // Whether the character the lexer could not place is the mark.
    bool IsMark(const TParser& parser) const;
    void MarkRead(const TParser& parser);
    // The parser wants a member of cls, of the kind which, at its current token.
    void MembersWanted(const TParser& parser, TClass* cls, MemberChoice which);
    // The compilation stops at an error (the end of the text included) of the parser.
    void Stopping(const TParser& parser);
    // The compilation is over, without a word of the probe's yet when it ended before the mark
    // (a unit checked up to its IMPLEMENTATION): what is known at its end answers.
    void Ended(const TParser& main);
    // A call's argument list opens, goes to its next argument, closes.
    void EnterCall(const TFunction* routine);
    void NextArgument();
    void LeaveCall();
    // A symbol was declared; its place is set.
    void Declared(const TParser& parser, const TSymbol* symbol);

    // A symbol as an answer shows it.
    static Candidate CandidateFor(const Compilation& c, const TSymbol* symbol);

    // ---- what the query reads afterwards ----
    const TParser* Target = nullptr; // the compiler of the queried file
    bool Reached = false;            // the mark was read
    bool InsideToken = false;        // a comment or a string took the mark in: nothing to say
    int ErrorLine = 0; // the line of an error of the queried file that stopped it before the mark
    bool Answered = false;           // the answer below is final
    Completion Names;                // Want::Names, and Word before it is resolved
    std::optional<CallSignature> Call;
    std::optional<Candidate> Found; // Want::Word, Want::Declared
    MemberChoice Members = MemberChoice::OfInstance;
    bool InMembers = false;

  private:
    void Answer(const TParser& parser);
    void VisibleNames(const TParser& parser);
    void MemberNames(const Compilation& c, TClass* cls, MemberChoice which);
    void ResolveWord(const TParser& parser);
    void CompleteDeclared(const Compilation& c);

    Want want_;
    std::string word_;      // Want::Word: the word at the place, upper-cased
    SourcePlace declared_;  // Want::Declared: the place whose declaration is looked for
    const TSymbol* declaredSymbol_ = nullptr; // the one declared there, until it is whole
    uint8_t context_ = 0;   // the keyword context when the mark was read
    bool afterDot_ = false; // the mark follows a '.' or INHERITED: a member comes
    struct OpenCall {
        const TFunction* Routine;
        int Argument;
    };
    std::vector<OpenCall> calls_;
    std::optional<OpenCall> callAtMark_;
};

} // namespace velkaro
