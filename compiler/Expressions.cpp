// Expressions: the comparison, additive and multiplicative levels, the operator routines with
// their type rules, and the unary NOT and minus.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

namespace velkaro {

using swf::Action;

namespace {

bool IsComparison(Token t) {
    return t == Token::Equal || t == Token::Greater || t == Token::Less ||
           t == Token::GreaterEqual || t == Token::LessEqual || t == Token::NotEqual;
}

bool IsAdditive(Token t) {
    return t == Token::OR || t == Token::XOR || t == Token::Plus || t == Token::Minus;
}

// BinaryOperator needs a case for every token listed here: one without a case would reach its
// default branch and be compiled like <=.
bool IsMultiplicative(Token t) {
    switch (t) {
    case Token::DIV:
    case Token::MOD:
    case Token::AND:
    case Token::SHL:
    case Token::SHRI:
    case Token::SHR:
    case Token::Star:
    case Token::Slash:
    case Token::ShiftLeft:
    case Token::ShiftRight:
    case Token::ShiftRightUnsigned: return true;
    default: return false;
    }
}

} // namespace

// expression = simple { (= | > | < | >= | <= | <>) simple }
TSymbol* TCompiler::Expression(std::string& code) {
    NestingGuard guard(*this);
    const TokenPlace start = Here();
    TSymbol* left = SimpleExpression(code);
    // Comparisons group to the left, so a = b = c compares the Boolean result of a = b with c.
    // From the second operator on, chained is true, which lets the cause given with an error take
    // this into account.
    for (bool chained = false; IsComparison(Current); chained = true) {
        OperandPlaces places{Current, start, Here(), {}, chained};
        NextToken();
        places.Right = Here();
        TSymbol* right = SimpleExpression(code);
        left = BinaryOperator(code, places, left, right);
    }
    return left;
}

TExpression TCompiler::Expression() {
    TExpression e;
    e.type = Expression(e.code);
    return e;
}

// simple = term { (OR | XOR | + | -) term }
TSymbol* TCompiler::SimpleExpression(std::string& code) {
    const TokenPlace start = Here();
    TSymbol* left = Term(code);
    while (IsAdditive(Current)) {
        // The operator and its place must be taken before NextToken moves past them; the right
        // operand's place is known only afterwards and is filled in then.
        OperandPlaces places{Current, start, Here(), {}, false};
        NextToken();
        places.Right = Here();
        // Term takes in any multiplicative operators before it returns, which is what gives them
        // precedence: 1 + 2 * 3 appends 1, 2, 3, the multiplication and then the addition.
        TSymbol* right = Term(code);
        left = BinaryOperator(code, places, left, right);
    }
    return left;
}

// term = factor { (DIV | MOD | AND | SHL | SHRI | SHR | * | / | << | >> | >>>) factor }
TSymbol* TCompiler::Term(std::string& code) {
    const TokenPlace start = Here();
    TSymbol* left = Expression1(code);
    while (IsMultiplicative(Current)) {
        OperandPlaces places{Current, start, Here(), {}, false};
        NextToken();
        places.Right = Here();
        TSymbol* right = Expression1(code);
        // The result becomes the left operand of the next round, so 8 DIV 4 DIV 2 is (8 DIV 4) DIV
        // 2, which is 1. start stays at the first factor, because the left operand by then reaches
        // back to it.
        left = BinaryOperator(code, places, left, right);
    }
    return left;
}

// Checks the operand types of a binary operator whose operands' code ends `code`, appends its
// actions and answers the type of its result. The places of the operands are for the notes.
TSymbol* TCompiler::BinaryOperator(std::string& code, const OperandPlaces& places, TSymbol* l,
                                   TSymbol* r) {
    const Token op = places.Operator;
    auto refuse = [&](const char* message) { Fault(message, OperandsCause(places, l, r)); };
    // The left type stands as the result unless a case replaces it; DIV, MOD, the shifts and the
    // logical operators rely on this, as their operands share one type.
    TSymbol* result = l;
    auto exactly = [](TSymbol* t, TSymbol* base) { return t == base; };
    auto bothInteger = [&] { return exactly(l, C.IntegerType) && exactly(r, C.IntegerType); };
    auto bothBoolean = [&] { return exactly(l, C.BooleanType) && exactly(r, C.BooleanType); };
    auto numeric = [&] { return C.IsNumeric(l) && C.IsNumeric(r); };
    // Integer + Double becomes Double here; Double + Integer already is, through the left type.
    auto numericResult = [&] {
        if (exactly(r, C.DoubleType)) result = C.DoubleType;
    };
    auto classLike = [&](TSymbol* t) { return C.IsClassType(t); };
    auto emit = [&](std::initializer_list<Action> list) {
        for (Action a : list)
            code += a;
    };
    switch (op) {
    case Token::Plus:
        // The left operand alone chooses between joining and adding. Once it is a String or Char,
        // a number on the right is refused rather than converted, and two Chars joined give a
        // String.
        if (exactly(l, C.StringType) || exactly(l, C.CharType)) {
            if (!exactly(r, C.StringType) && !exactly(r, C.CharType)) refuse("String expected");
            emit({Action::StringAdd});
            result = C.StringType;
        } else {
            if (!numeric()) refuse("Integer or Double expected");
            emit({Action::Add2});
            numericResult();
        }
        break;
    case Token::Minus:
        if (!numeric()) refuse("Integer or Double expected");
        emit({Action::Subtract});
        numericResult();
        break;
    case Token::Star:
        if (!C.IsNumeric(l) || !C.IsNumeric(r)) refuse("Integer or Double expected");
        emit({Action::Multiply});
        numericResult();
        break;
    case Token::Slash:
        if (!C.IsNumeric(l) || !C.IsNumeric(r)) refuse("Integer or Double expected");
        emit({Action::Divide});
        // Double even for two Integers, so 6 / 3 cannot be used where IntegerExpression asks for
        // an Integer; DIV serves there.
        result = C.DoubleType;
        break;
    case Token::DIV:
        if (!bothInteger()) refuse("Integer expected");
        // Divide yields a fraction, which ToInteger cuts off toward zero: 7 DIV 2 goes from 3.5 to
        // 3, and -7 DIV 2 from -3.5 to -3.
        emit({Action::Divide, Action::ToInteger});
        break;
    case Token::MOD:
        if (!bothInteger()) refuse("Integer expected");
        emit({Action::Modulo});
        break;
    case Token::SHL:
    case Token::ShiftLeft:
        if (!bothInteger()) refuse("Integer expected");
        emit({Action::BitLShift});
        break;
    case Token::SHRI:
    case Token::ShiftRight:
        if (!bothInteger()) refuse("Integer expected");
        emit({Action::BitRShift});
        break;
    case Token::SHR:
    case Token::ShiftRightUnsigned:
        if (!bothInteger()) refuse("Integer expected");
        emit({Action::BitURShift});
        break;
    case Token::AND:
    case Token::OR:
    case Token::XOR: {
        // The code of both operands is already in place, so AND and OR of Booleans evaluate both
        // sides; the right one is not skipped when the left decides the result. XOR of Booleans is
        // written as "not equal": True XOR True compares as equal and is negated to False.
        bool integers = bothInteger();
        if (!integers && !bothBoolean()) refuse("Integer or Boolean expected");
        if (op == Token::AND)
            emit({integers ? Action::BitAnd : Action::And});
        else if (op == Token::OR)
            emit({integers ? Action::BitOr : Action::Or});
        else if (integers)
            emit({Action::BitXor});
        else
            emit({Action::Equals2, Action::Not});
        break;
    }
    case Token::Equal:
    case Token::NotEqual:
        // Two different class types may be compared for equality, but the order comparisons below
        // do not allow that.
        if (!(l == r || (classLike(l) && classLike(r)) || numeric())) refuse("Type mismatch");
        emit({Action::Equals2});
        if (op == Token::NotEqual) emit({Action::Not});
        result = C.BooleanType;
        break;
    // Greater-or-equal and less-or-equal are built as the negation of the opposite test: 3 >= 3
    // asks whether 3 < 3, gets False and turns it into True.
    default: // the order comparisons
        if (!(l == r || numeric())) refuse("Type mismatch");
        if (op == Token::Greater)
            emit({Action::Greater});
        else if (op == Token::Less)
            emit({Action::Less2});
        else if (op == Token::GreaterEqual)
            emit({Action::Less2, Action::Not});
        else
            emit({Action::Greater, Action::Not});
        result = C.BooleanType;
        break;
    }
    return result;
}

// NOT of the operand from `start` to the end of the code: bitwise complement of an integer,
// negation of a boolean.
void TCompiler::_Not(std::string& code, std::size_t start, TSymbol* type, TokenPlace from) {
    if (type == C.IntegerType) {
        // XOR with -1, all 32 bits set, flips each bit: NOT 5 is -6.
        swf::PushIntegerValue(code, -1);
        swf::MergePushes(code, start);
        code += Action::BitXor;
    } else if (type == C.BooleanType) {
        code += Action::Not;
    } else {
        Fault("Integer or Boolean expected", TypeCause(C.BooleanType, type, from));
    }
}

// Unary minus of the operand from `start` to the end of the code; a single integer push is
// folded.
void TCompiler::Negate(std::string& code, std::size_t start, TSymbol* type, TokenPlace from) {
    if (!C.IsNumeric(type))
        Fault("Integer or Double expected", TypeCause(C.DoubleType, type, from));
    int32_t value = 0;
    // Only the code from start on is examined, and it must be a single integer push; what precedes
    // the operand in code is kept.
    if (swf::IsPushInteger(std::string_view(code).substr(start), &value)) {
        code.resize(start);
        // The subtraction is done unsigned because negating the smallest int32_t would overflow as
        // signed; here it wraps to the same value.
        swf::PushIntegerValue(code, static_cast<int32_t>(0u - static_cast<uint32_t>(value)));
    } else {
        // The zero goes in before the operand, since Subtract takes the lower stack value minus
        // the upper one. Pushed after it, the result would be x - 0 instead of 0 - x.
        code.insert(start, swf::PushIntegerValue(0));
        code += Action::Subtract;
    }
}

// A Double is refused here although IsAssignable lets one be assigned to an Integer. The type is
// known only after the expression's code has been appended.
void TCompiler::IntegerExpression(std::string& code) {
    const TokenPlace start = Here();
    if (TSymbol* type = Expression(code); type != C.IntegerType)
        Fault("Integer expected", TypeCause(C.IntegerType, type, start));
}

void TCompiler::StringExpression(std::string& code) {
    const TokenPlace start = Here();
    TSymbol* type = Expression(code);
    // A Char is refused too, even though + joins it to a String; it gets a note of its own instead
    // of the general type cause.
    if (type == C.CharType) Error("String expected", {NoteAt(*this, NoteKind::CharIsNotString)});
    if (type != C.StringType) Fault("String expected", TypeCause(C.StringType, type, start));
}

// Numeric types are accepted in both directions, and an ObjectType value for any class, without a
// check that it is of that class. No conversion code is added here.
bool TCompiler::IsAssignable(const TExpression& e, TSymbol* type) const {
    return e.type == type || (e.type == C.ObjectType && Is<TClass>(type)) ||
           (C.IsNumeric(e.type) && C.IsNumeric(type));
}

// Answers the push as code of its own, for a caller that places it itself; the overload below
// appends it to existing code. Both go through the same C.Pool.
std::string TCompiler::PushName(std::string_view name) {
    return swf::PushStringValue(C.Pool, name);
}

void TCompiler::PushName(std::string& code, std::string_view name) {
    swf::PushStringValue(code, C.Pool, name);
}

} // namespace velkaro
