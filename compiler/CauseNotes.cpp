// The notes about what the place of an error knew (ErrorCause): the token a check required,
// the block a missing END would close, the type of a value and the conversion to write, the
// language's limits. They are chosen by the cause's kind; their texts are in Notes.cpp.
#include "compiler/Notes.h"

#include <algorithm>
#include <cctype>

namespace velkaro {

namespace {

// Changes only the ASCII letters A to Z, whatever the locale; other bytes, such as those of UTF-8
// names, pass through as they are.
std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A token as the notes write it: a keyword in lower case, punctuation as it is written.
std::string TokenText(Token t) {
    // Keywords are settled first, so the switch below needs only tokens without keyword text.
    // Whatever it doesn't list is described as "a name".
    if (std::string_view keyword = KeywordText(t); !keyword.empty()) return Lower(keyword);
    switch (t) {
    case Token::Equal: return "=";
    case Token::Greater: return ">";
    case Token::Less: return "<";
    case Token::GreaterEqual: return ">=";
    case Token::LessEqual: return "<=";
    case Token::NotEqual: return "<>";
    case Token::Plus: return "+";
    case Token::Minus: return "-";
    case Token::Star: return "*";
    case Token::Slash: return "/";
    case Token::DotDot: return "..";
    case Token::Assign: return ":=";
    case Token::Comma: return ",";
    case Token::Colon: return ":";
    case Token::Semicolon: return ";";
    case Token::Dot: return ".";
    case Token::LParen: return "(";
    case Token::RParen: return ")";
    case Token::LBracket: return "[";
    case Token::RBracket: return "]";
    case Token::ShiftLeft: return "<<";
    case Token::ShiftRight: return ">>";
    case Token::ShiftRightUnsigned: return ">>>";
    case Token::String: return "a string";
    case Token::Number: return "a number";
    default: return "a name";
    }
}

// The tokens a statement can start with: after one of them, the ';' before it is missing.
bool StartsStatement(Token t) {
    // Separator relies on this choice: true leads to the note about a missing ';', false to the
    // one about an unclosed block. A token kind added to the language that begins a statement
    // belongs in this list, unless IsWordToken already accepts it.
    switch (t) {
    case Token::BEGIN:
    case Token::IF:
    case Token::FOR:
    case Token::CASE:
    case Token::REPEAT:
    case Token::WHILE:
    case Token::EXIT:
    case Token::SORT:
    case Token::INC:
    case Token::DEC:
    case Token::TRACE:
    case Token::INHERITED: return true;
    default: return IsWordToken(t);
    }
}

// REPEAT alone ends with UNTIL; any other opener gives END, even Token::Identifier, which stands
// for no open block. Callers therefore test for Identifier themselves.
Token Closer(Token opener) {
    return opener == Token::REPEAT ? Token::UNTIL : Token::END;
}

bool IsComparison(Token t) {
    return t == Token::Equal || t == Token::NotEqual || t == Token::Greater || t == Token::Less ||
           t == Token::GreaterEqual || t == Token::LessEqual;
}

// String and Char both count as text here but stay separate types, which is why Operands and
// Assignment can still report a Char used as a String.
bool IsText(TypeClass c) {
    return c == TypeClass::String || c == TypeClass::Char;
}

bool IsNumber(TypeClass c) {
    return c == TypeClass::Integer || c == TypeClass::Double;
}

// A word as a whole word of a text, in any letter case.
bool HasWord(const std::string& text, std::string_view word) {
    // Only the text is lowered, so `word` must be passed in lower case.
    const std::string lower = Lower(text);
    // A hit inside a longer word doesn't end the search. In "band and x" the hit at 1 is refused
    // because of the 'b' before it, and the search goes on from 2 to the hit at 5, which has a
    // blank on both sides.
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
        const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
        const size_t end = at + word.size();
        const bool after =
            end >= lower.size() || !std::isalnum(static_cast<unsigned char>(lower[end]));
        if (before && after) return true;
    }
    return false;
}

// Builds the notes of one error. Notes picks a handler by the cause's kind, and the handlers
// append through Add, so the order of their calls is the order of the notes: the general statement
// first, the advice after it. An object serves for one call of Notes, which moves the list out.
class CauseNoter {
  public:
    CauseNoter(const WordSite& site, const CompilerException& error, SourceTexts& texts)
        : site_(site), cause_(site.Cause), error_(error), texts_(texts) {}

    std::vector<Note> Notes() {
        // A '.' after a call that takes no member: whatever was expected, that is the cause.
        if (!site_.ResultOf.empty()) {
            Add(NoteKind::ResultMember, {site_.ResultOf});
            return std::move(notes_);
        }
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // at a new kind. A kind may add nothing, and an empty list is a normal result.
        switch (cause_.Kind) {
        case CauseKind::ExpectedToken: ExpectedToken(); break;
        case CauseKind::Separator: Separator(); break;
        case CauseKind::CaseArm:
            Add(NoteKind::AfterCaseArm);
            // An END here means the arm was the last one, which gets a second note after the
            // general one.
            if (site_.Found == Token::END) Add(NoteKind::LastArmToo);
            break;
        case CauseKind::CaseLabel:
            // A ',' or '..' after a label has a note of its own instead of the plain statement
            // that ':' was expected.
            if (site_.Found == Token::Comma)
                Add(NoteKind::CaseList);
            else if (site_.Found == Token::DotDot)
                Add(NoteKind::CaseRange);
            else
                Expected(Token::Colon);
            break;
        case CauseKind::EndOfText: CloseBlock(); break;
        case CauseKind::ExpectedType: ExpectedType(); break;
        case CauseKind::Operands: Operands(); break;
        case CauseKind::Assignment: Assignment(); break;
        case CauseKind::StatementStart: StatementStart(); break;
        case CauseKind::OperandStart: OperandStart(); break;
        case CauseKind::TypeStart:
            if (site_.Found == Token::LParen) Add(NoteKind::NoEnumerations);
            if (site_.Found == Token::Number) Add(NoteKind::NoSubranges);
            break;
        case CauseKind::ObjectArgument:
            // PushInstance fills these fields when an object argument selects something other than
            // a field: Member is true for a method, Name is the member and Owner its class.
            Add(cause_.Member ? NoteKind::MethodArgument : NoteKind::PropertyArgument,
                {cause_.Name, cause_.Owner});
            break;
        case CauseKind::TypeStatement: Add(NoteKind::TypeNotStatement, {cause_.Name}); break;
        case CauseKind::HighLow: HighLow(); break;
        case CauseKind::TypedConstant: Add(NoteKind::TypedConstant, {cause_.Name}); break;
        // The indexed name isn't taken from the cause; it is read back from the source line.
        case CauseKind::StringElement: Add(NoteKind::StringElement, {IndexedName()}); break;
        case CauseKind::ClipConstructor:
            if (!cause_.Detail.empty())
                Add(NoteKind::ClipConstructor, {cause_.Name, cause_.Detail, cause_.Owner});
            break;
        case CauseKind::UnknownSymbol:
            if (cause_.Name == "^" || cause_.Name == "@") Add(NoteKind::NoPointers);
            break;
        case CauseKind::Redeclared:
            // The blank is joined to the owner here, so that an empty owner leaves no stray blank
            // in the text.
            Add(NoteKind::AlreadyDeclared,
                {cause_.Name, cause_.Owner.empty() ? "" : " " + cause_.Owner});
            break;
        case CauseKind::NoBody: Add(NoteKind::NoBody, {cause_.Name, cause_.Owner}); break;
        case CauseKind::ParameterType: Add(NoteKind::ParameterType); break;
        case CauseKind::InheritedMember: Add(NoteKind::InheritedField, {cause_.Name}); break;
        case CauseKind::ExitOutside: Add(NoteKind::ExitOutside); break;
        case CauseKind::NoMembers: Add(NoteKind::NoMembers, {cause_.Found.Name}); break;
        case CauseKind::Bound:
            Add(site_.Found == Token::Minus ? NoteKind::NegativeBound : NoteKind::BoundValue);
            break;
        case CauseKind::Word:
        case CauseKind::ExpectedWord: break;
        }
        // A member isn't moved implicitly by a return, so without std::move the list would be
        // copied.
        return std::move(notes_);
    }

  private:
    // Places every note at the error's own line, column and file; a note about another place, such
    // as the opener of a block, has to name it in its text.
    void Add(NoteKind kind, const std::vector<std::string>& arguments = {}) {
        notes_.push_back(
            Note{error_.Line, error_.Column, error_.FileName, NoteText(kind, arguments)});
    }

    // What was found, as the note quotes it.
    std::string FoundText() const {
        // Tokens without text of their own are described by kind, for example "a number".
        return site_.FoundText.empty() ? TokenText(site_.Found) : site_.FoundText;
    }

    void Expected(Token expected) {
        Add(NoteKind::ExpectedBefore, {TokenText(expected), FoundText()});
    }

    void ExpectedToken() {
        // This note replaces the general "expected" one.
        if (cause_.Expected == Token::VariableName) return Add(NoteKind::ForVariable);
        // The two words may arrive as keyword tokens or, where they are read as plain names, as
        // words that name nothing, so both forms are tested.
        const bool routine = site_.Found == Token::PROCEDURE || site_.Found == Token::FUNCTION ||
                             IsWord({"PROCEDURE", "FUNCTION"});
        if (cause_.Expected == Token::BEGIN && routine) return Add(NoteKind::NoNestedRoutines);
        Expected(cause_.Expected);
        // Two notes result for '=' in place of ':=': first that ":=" was expected before "=", then
        // the one on the mix-up.
        if (cause_.Expected == Token::Assign && site_.Found == Token::Equal)
            Add(NoteKind::AssignNotEqual);
    }

    // Between two statements: a token that can start one lacks the ';' before it; any other
    // lacks the keyword that closes the block.
    void Separator() {
        // Without an open block there is nothing to close, so the ';' is the only advice left,
        // whatever the token.
        if (StartsStatement(site_.Found) || site_.Block.Opener == Token::Identifier)
            return Expected(Token::Semicolon);
        CloseBlock();
    }

    void CloseBlock() {
        const TBlock& block = site_.Block;
        // Identifier as opener means no block is open. The test must come before Closer, which
        // would answer END for it.
        if (block.Opener == Token::Identifier) return;
        Add(NoteKind::CloseBlock, {TokenText(Closer(block.Opener)), TokenText(block.Opener),
                                   std::to_string(block.At.Line)});
    }

    // The text of a value from its first token up to a place (the error's, by default); empty
    // when it is not on one line or too long to quote.
    std::string Text(TokenPlace from) {
        return texts_.Between(error_.FileName, from, {error_.Line, error_.Column});
    }
    std::string Text(TokenPlace from, TokenPlace to) {
        return texts_.Between(error_.FileName, from, to);
    }

    // The conversion that makes a value of the class found one of the class wanted: its note,
    // with `value` the text of the value ("..." when it cannot be quoted).
    bool Conversion(TypeClass wanted, TypeClass found, const std::string& value, NoteKind convert) {
        // `convert` sets the wording for conversions written as a function call, so callers can
        // speak of the left operand, the right one or the value itself; the other conversions have
        // fixed notes. The result tells whether a note was added. Wanted String, found Integer and
        // the value n give "IntToStr(n)".
        const std::string v = value.empty() ? "..." : value;
        auto with = [&](const std::string& function) { Add(convert, {function + "(" + v + ")"}); };
        switch (wanted) {
        case TypeClass::String:
            // The comma operator runs the void call first and then yields true as the result.
            if (found == TypeClass::Integer) return with("IntToStr"), true;
            if (found == TypeClass::Double) return with("FloatToStr"), true;
            if (found == TypeClass::Boolean) return with("BoolToStr"), true;
            if (found == TypeClass::Char) return Add(NoteKind::CharIsNotString), true;
            return false;
        case TypeClass::Integer:
            if (found == TypeClass::Double) return Add(NoteKind::ToInteger, {v}), true;
            if (found == TypeClass::Char) return Add(NoteKind::CharCode, {v}), true;
            if (found == TypeClass::String)
                return Add(convert, {"StrToInt(" + v + ") of unit StrUtils"}), true;
            return false;
        case TypeClass::Double:
            // Only a String has a note here; an Integer where a Double is wanted adds none and
            // gives false.
            if (found == TypeClass::String)
                return Add(convert, {"StrToFloat(" + v + ") of unit StrUtils"}), true;
            return false;
        case TypeClass::Char:
            if (found == TypeClass::Integer) return Add(NoteKind::CharOfCode, {v}), true;
            if (found == TypeClass::String) return Add(NoteKind::CharOfString, {v}), true;
            return false;
        case TypeClass::Boolean:
            // A Boolean is obtained by a comparison rather than a function: n becomes "n <> 0",
            // and a string s becomes "s <> ''".
            if (IsNumber(found)) return Add(NoteKind::Condition, {v + " <> 0"}), true;
            if (found == TypeClass::String) return Add(NoteKind::Condition, {v + " <> ''"}), true;
            return false;
        default: return false;
        }
    }

    // The name before the '[' that the error follows (s of s[i]), or s when it cannot be read.
    std::string IndexedName() {
        // Works backwards from the error's column. In "x := name[i]" with the error at i, column
        // 11, `at` starts at 10, the '[' is found at 9, and the scan for name characters stops at
        // 5, which gives "name".
        const auto& lines = texts_.Lines(error_.FileName);
        // Lines count from 1. This test must precede the indexing below, since the file's text may
        // have fewer lines than the error's number.
        if (error_.Line < 1 || static_cast<size_t>(error_.Line) > lines.size()) return "s";
        const std::string& line = lines[static_cast<size_t>(error_.Line - 1)];
        // Clamped to 0 and the line's length, so a column of 0 or one past the end can't index
        // outside the line.
        size_t at = std::min(line.size(), static_cast<size_t>(std::max(error_.Column - 1, 0)));
        // Tabs and other control characters count as blanks too. The unsigned cast keeps bytes
        // above 127 from comparing as negative and being skipped.
        auto blank = [&] { return at > 0 && static_cast<unsigned char>(line[at - 1]) <= ' '; };
        while (blank())
            --at;
        if (at == 0 || line[at - 1] != '[') return "s";
        --at;
        while (blank())
            --at;
        // Dots are accepted, so "a.b[" gives "a.b". Any other character ends the name: before the
        // '[' of "f(x)[" stands a ')', nothing is collected, and the fallback "s" is used.
        size_t start = at;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) ||
                             line[start - 1] == '_' || line[start - 1] == '.'))
            --start;
        return start < at ? line.substr(start, at - start) : "s";
    }

    void ExpectedType() {
        // The text runs from the value's first token to the error. It is empty when it can't be
        // quoted, hence the separate wording in `named`; the raw `value` is still needed for the
        // tests and conversions below.
        const std::string value = Text(cause_.Start);
        const std::string named = value.empty() ? "the value" : value;
        const TypeFacts& found = cause_.Found;
        // An expression without any value has no type to name or convert, so this is the only
        // note.
        if (found.Class == TypeClass::None) return Add(NoteKind::FoundNoValue, {named});
        // 1..3 read as the Double 1. and a '.': a range, where one value is wanted
        if (found.Class == TypeClass::Double && site_.Found == Token::Dot && !value.empty() &&
            value.back() == '.')
            return Add(NoteKind::CaseRange);
        // The type found is stated first; at most one piece of advice follows, the most specific
        // that applies.
        Add(NoteKind::FoundType, {named, found.Name});
        if (found.Class == TypeClass::Alias && found.AliasOf == cause_.Wanted.Class)
            return Add(NoteKind::AliasOfType, {found.Name, found.AliasedName, named});
        // The name is compared in upper case. FLOATTOSTR and TRUNC given an Integer need a
        // different call or none at all, so they are dealt with before the general conversion.
        if (cause_.Name == "FLOATTOSTR" && found.Class == TypeClass::Integer)
            return Add(NoteKind::IntToStrInstead, {value.empty() ? "..." : value});
        if (cause_.Name == "TRUNC" && found.Class == TypeClass::Integer)
            return Add(NoteKind::NoTrunc, {named});
        Conversion(cause_.Wanted.Class, found.Class, value, NoteKind::ConvertIt);
    }

    void Operands() {
        // For this kind of cause Wanted holds the left operand's type and Found the right one's;
        // neither is a type that was asked for.
        const TypeFacts& left = cause_.Wanted;
        const TypeFacts& right = cause_.Found;
        const Token op = cause_.Operator;
        Add(NoteKind::OperandTypes, {left.Name, right.Name});
        // The left text ends at the operator, the right text at the place of the error.
        const std::string leftText = Text(cause_.Start, cause_.OperatorAt);
        const std::string rightText = Text(cause_.RightStart);
        const bool booleanWithNumber =
            (left.Class == TypeClass::Boolean && IsNumber(right.Class)) ||
            (right.Class == TypeClass::Boolean && IsNumber(left.Class));
        if (op == Token::Plus || IsComparison(op)) {
            // Text joined with, or compared with, another kind of value.
            if (IsText(left.Class) && IsText(right.Class)) {
                if (left.Class != right.Class) Add(NoteKind::CharIsNotString);
            } else if (IsText(left.Class)) {
                // The side that is no text is the one converted, and to a String even if the other
                // side is a Char. A string + n, with n an Integer, advises "IntToStr(n)" for the
                // right operand.
                Conversion(TypeClass::String, right.Class, rightText, NoteKind::ConvertRight);
            } else if (IsText(right.Class)) {
                Conversion(TypeClass::String, left.Class, leftText, NoteKind::ConvertLeft);
            }
        }
        // The left operand is itself the Boolean result of a comparison. "a < b < c" gets the note
        // on chained comparisons, while "a = 1 and b = 2" contains "and" and gets the one on
        // parentheses, as does a text that can't be quoted.
        if (IsComparison(op) && cause_.Chained && left.Class == TypeClass::Boolean) {
            const std::string whole = Text(cause_.Start);
            return Add(HasWord(whole, "and") || HasWord(whole, "or") || whole.empty()
                           ? NoteKind::Parentheses
                           : NoteKind::ChainedComparison);
        }
        // A Boolean on one side and a number on the other suggests that the logical operator took
        // its operand out of a comparison, as in "ok and n = 1".
        if ((op == Token::AND || op == Token::OR || op == Token::XOR) && booleanWithNumber)
            return Add(NoteKind::Parentheses);
        const bool integerOperator = op == Token::DIV || op == Token::MOD || op == Token::SHL ||
                                     op == Token::SHRI || op == Token::SHR ||
                                     op == Token::ShiftLeft || op == Token::ShiftRight ||
                                     op == Token::ShiftRightUnsigned;
        // One Double operand is enough; the note names the operator as it is written in the
        // source.
        if (integerOperator &&
            (left.Class == TypeClass::Double || right.Class == TypeClass::Double))
            Add(NoteKind::IntegerOperator, {TokenText(op)});
    }

    void Assignment() {
        // Here Wanted is the type of the target and Found that of the assigned value.
        const TypeFacts& target = cause_.Wanted;
        const TypeFacts& value = cause_.Found;
        Add(NoteKind::AssignedTypes, {target.Name, value.Name});
        // The order of the arguments is reversed against the note above: the value's type comes
        // first.
        if (cause_.Derived) Add(NoteKind::AncestorTarget, {value.Name, target.Name});
        if (IsText(target.Class) && IsText(value.Class)) Add(NoteKind::CharIsNotString);
    }

    void StatementStart() {
        // a closing keyword that is not the open block's (END in a REPEAT, UNTIL in a BEGIN),
        // or a declaration, which no statement starts: the block has not been closed
        const bool closing = (site_.Found == Token::END || site_.Found == Token::UNTIL) &&
                             Closer(site_.Block.Opener) != site_.Found;
        // Tested before the open block is considered, since these words get their own advice
        // whether or not a block is open.
        if (IsWord({"VAR", "CONST", "TYPE"})) return Add(NoteKind::DeclarationsFirst);
        if ((closing || IsWord({"PROCEDURE", "FUNCTION", "CONSTRUCTOR"})) &&
            site_.Block.Opener != Token::Identifier)
            return CloseBlock();
        // Reached when no unclosed block explains the error. Tokens without a case here add no
        // note.
        switch (site_.Found) {
        case Token::INHERITED: return Add(NoteKind::StatementInherited);
        case Token::ELSE: return Add(NoteKind::NoSemicolonBeforeElse);
        case Token::ConstantName: return Add(NoteKind::ConstantNotAssigned, {FoundText()});
        case Token::Identifier:
            if (site_.Word == "GETTIMER") Add(NoteKind::GetTimerValue);
            return;
        default: return;
        }
    }

    // The token is one of these words, read where it is no keyword (a declaration's among
    // statements).
    bool IsWord(std::initializer_list<std::string_view> words) const {
        // NamesNothing keeps a declared name that happens to match from being taken for a keyword.
        // The words must be given in upper case, as site_.Word is compared exactly.
        return site_.NamesNothing &&
               std::find(words.begin(), words.end(), site_.Word) != words.end();
    }

    void OperandStart() {
        if (site_.Found == Token::INHERITED) Add(NoteKind::ValueInherited);
        if (site_.Found == Token::LBracket) Add(NoteKind::ArrayLiteralPlace);
    }

    void HighLow() {
        // With the bounds known, the note can give both values to write instead of the call.
        if (cause_.Bounds)
            return Add(NoteKind::HighLowConstant,
                       {cause_.Name, std::to_string(cause_.Low), std::to_string(cause_.High)});
        // A parameter has its own note, quoting its name; anything else falls through to the
        // general one.
        if (site_.Found == Token::ParameterName)
            return Add(NoteKind::HighLowParameter, {FoundText()});
        Add(NoteKind::HighLowOther);
    }

    // These references are kept without copies, and cause_ points into the site, so the site, the
    // error and the texts must outlive the noter.
    const WordSite& site_;
    const ErrorCause& cause_;
    const CompilerException& error_;
    SourceTexts& texts_;
    std::vector<Note> notes_;
};

} // namespace

std::vector<Note> CauseNotes(const WordSite& site, const CompilerException& error,
                             SourceTexts& texts) {
    // The temporary noter lives until the end of this expression, and the list has been moved out
    // of it by then.
    return CauseNoter(site, error, texts).Notes();
}

} // namespace velkaro
