// Operands: literals, identifiers, parentheses, typecasts and the built-in functions, their
// member and index suffixes, and the typed pushes used wherever a value of a declared type
// is needed.
#include "compiler/Characters.h"
#include "compiler/Compiler.h"
#include "compiler/Notes.h"
#include "swf/Labels.h"

#include <charconv>

namespace velkaro {

using swf::Action;

// factor = NIL | SELF | NOT expression | + expression | ( expression ) | - factor
//        | TRUE | FALSE | string | number | built-in | identifier suffixes | class ...
TSymbol* TCompiler::Expression1(std::string& code) {
    NestingGuard guard(*this);
    const std::size_t start = code.size();
    const TokenPlace from = Here();
    TSymbol* type = nullptr;
    std::string checked; // with run-time checks: the operand's name, for the warnings
    if (C.Checks && IsWordToken(Current)) checked = RawText;
    switch (Current) {
    case Token::NIL:
        NextToken();
        swf::PushNullValue(code);
        return C.ObjectType;
    case Token::SELF:
        NextToken();
        swf::PushRegister(code, 1);
        return C.ObjectType;
    case Token::NOT:
        NextToken();
        type = Expression(code);
        _Not(code, start, type, from);
        return type;
    case Token::Plus:
        NextToken();
        type = Expression(code);
        if (!C.IsNumeric(type))
            Fault("Integer or Double expected", TypeCause(C.DoubleType, type, from));
        return type;
    case Token::LParen:
        NextToken();
        type = Expression(code);
        DropToken(Token::RParen);
        return type;
    case Token::Minus:
        NextToken();
        type = Expression1(code);
        Negate(code, start, type, from);
        return type;
    case Token::TRUE:
    case Token::FALSE:
        swf::PushBooleanValue(code, Current == Token::TRUE);
        NextToken();
        return C.BooleanType;
    case Token::String:
        PushName(code, Value);
        type = Value.size() == 1 ? C.CharType : C.StringType;
        NextToken();
        return type;
    case Token::Number: {
        std::string digits = Value;
        if (LookAhead == '.') {
            if (digits[0] == '$') Error("Invalid number");
            digits += ReadChar();
            while (IsDigit(LookAhead))
                digits += ReadChar();
            if (digits.back() == '.') digits += '0';
            double value = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec != std::errc() || end != digits.data() + digits.size()) Error("Invalid number");
            swf::PushDoubleValue(code, value);
            type = C.DoubleType;
        } else {
            BitsCount(digits);
            swf::PushIntegerValue(code, StrToInt(digits));
            type = C.IntegerType;
        }
        NextToken();
        return type;
    }
    case Token::INTTOSTR:
    case Token::FLOATTOSTR:
    case Token::BOOLTOSTR:
    case Token::TRUNC:
    case Token::COPY:
    case Token::LENGTH:
    case Token::ORD:
    case Token::CHR:
    case Token::ABS:
    case Token::HIGH:
    case Token::LOW: return BuiltinFunction(code, Current);
    case Token::VariableName: {
        auto* variable = As<TVariable>(C.LastSymbol);
        PushVariable(code, variable);
        if (C.Checks) CheckRead(code, RawText, from);
        type = variable->Type;
        NextToken();
        break;
    }
    case Token::ParameterName: {
        auto* parameter = As<TParameter>(C.LastSymbol);
        swf::PushRegister(code, parameter->Register);
        type = parameter->Type;
        NextToken();
        break;
    }
    case Token::PropertyName: {
        auto* property = As<TProperty>(C.LastSymbol);
        swf::PushRegister(code, 1);
        PushName(code, property->FlashName);
        swf::MergePushes(code, start);
        code += Action::GetMember;
        if (C.Checks) CheckRead(code, RawText, from);
        type = property->Type;
        NextToken();
        break;
    }
    case Token::ConstantName: {
        auto* constant = As<TConstant>(C.LastSymbol);
        code += constant->ValueCode;
        type = constant->Type;
        NextToken();
        break;
    }
    case Token::MethodName: {
        auto* routine = NamedRoutine();
        NextToken();
        const std::string object = RoutineObjectCode(routine);
        CallRoutine(code, object, routine);
        NoMemberAfterCall(routine);
        return routine->ResultType;
    }
    case Token::ClassName: {
        auto* cls = As<TClass>(C.LastSymbol);
        NextToken();
        if (SkipToken(Token::LParen)) {
            const TokenPlace operand = Here();
            if (TSymbol* given = Expression(code); !C.IsClassType(given))
                Fault("Object expected", TypeCause(C.ObjectType, given, operand));
            DropToken(Token::RParen);
        } else {
            ConstructClass(code, cls);
        }
        type = cls;
        break;
    }
    case Token::Identifier:
        // GETTIMER, the milliseconds since the movie started, is a built-in but no keyword: a
        // routine or variable of that name declared in the program or a unit is found first and
        // keeps its meaning.
        if (Value != "GETTIMER") NoOperand();
        NextToken();
        if (SkipToken(Token::LParen)) DropToken(Token::RParen);
        code += Action::GetTime;
        return C.IntegerType;
    default: NoOperand();
    }
    VarSuffix(code, start, type, std::move(checked));
    return type;
}

// INTTOSTR, FLOATTOSTR, BOOLTOSTR, TRUNC, COPY, LENGTH, ORD, CHR, ABS, HIGH and LOW.
TSymbol* TCompiler::BuiltinFunction(std::string& code, Token function) {
    const std::string_view name = KeywordText(function);
    NextToken();
    DropToken(Token::LParen);
    const TokenPlace start = Here();
    TSymbol* type = nullptr;
    // The argument of the type wanted; the cause names the function.
    auto refuse = [&](const char* message, TSymbol* wanted) {
        ErrorCause cause = TypeCause(wanted, type, start);
        cause.Name = name;
        Fault(message, cause);
    };
    switch (function) {
    case Token::INTTOSTR:
        IntegerExpression(code);
        type = C.StringType;
        break;
    case Token::FLOATTOSTR:
        type = Expression(code);
        if (!C.IsDouble(type)) refuse("Double expected", C.DoubleType);
        type = C.StringType;
        break;
    case Token::BOOLTOSTR:
        type = Expression(code);
        if (type != C.BooleanType) refuse("Boolean expected", C.BooleanType);
        type = C.StringType;
        break;
    case Token::TRUNC:
        type = Expression(code);
        if (type != C.DoubleType) refuse("Double expected", C.DoubleType);
        code += Action::ToInteger;
        type = C.IntegerType;
        break;
    case Token::COPY:
        StringExpression(code);
        DropToken(Token::Comma);
        IntegerExpression(code);
        DropToken(Token::Comma);
        IntegerExpression(code);
        code += Action::MBStringExtract;
        type = C.StringType;
        break;
    case Token::LENGTH:
        type = Expression(code);
        if (type == C.StringType) {
            code += Action::MBStringLength;
        } else if (ArrayOf(type)) {
            PushName(code, "length");
            code += Action::GetMember;
        } else {
            refuse("String or Array expected", C.StringType);
        }
        type = C.IntegerType;
        break;
    case Token::ORD:
        type = Expression(code);
        if (type != C.CharType) refuse("Char expected", C.CharType);
        code += Action::MBCharToAscii;
        type = C.IntegerType;
        break;
    case Token::CHR:
        IntegerExpression(code);
        code += Action::MBAsciiToChar;
        type = C.CharType;
        break;
    case Token::ABS:
        // Keeps a value above 0; any other becomes 0 minus the value.
        type = Expression(code);
        if (!C.IsNumeric(type)) refuse("Number expected", C.DoubleType);
        code += Action::PushDuplicate;
        swf::PushIntegerValue(code, 0);
        code += Action::Greater;
        {
            swf::Label positive;
            positive.JumpIf(code);
            swf::PushIntegerValue(code, 0);
            code += Action::StackSwap;
            code += Action::Subtract;
            positive.Place(code);
        }
        break;
    case Token::HIGH:
    case Token::LOW: {
        if (Current != Token::VariableName) NoArrayVariable();
        auto* variable = As<TVariable>(C.LastSymbol);
        auto* array = As<TArray>(variable->Type);
        if (!array) WordError("Array variable expected");
        if (function == Token::HIGH && array->Open) {
            PushVariable(code, variable);
            PushName(code, "length");
            code += Action::GetMember;
            code += Action::Decrement;
        } else if (function == Token::HIGH) {
            swf::PushIntegerValue(code, array->HighBound);
        } else {
            swf::PushIntegerValue(code, array->Open ? 0 : array->LowBound);
        }
        type = C.IntegerType;
        NextToken();
        break;
    }
    default: break;
    }
    DropToken(Token::RParen);
    return type;
}

// { . member | . LENGTH | [ index ] } after the operand that starts at `start` and ends the
// code; the type is the operand's and becomes the selection's.
// With run-time checks, `name` is the operand as the warnings name it (empty without them).
void TCompiler::VarSuffix(std::string& code, std::size_t start, TSymbol*& type, std::string name) {
    while (Current == Token::Dot || Current == Token::LBracket) {
        if (SkipToken(Token::Dot)) {
            if (ArrayOf(type)) {
                if (C.Query) C.Query->MembersWanted(*this, nullptr, MemberChoice::ArrayLength);
                DropToken(Token::LENGTH);
                PushName(code, "length");
                code += Action::GetMember;
                type = C.IntegerType;
                continue;
            }
            auto* cls = As<TClass>(type);
            if (!cls) NoMembers(type);
            TSymbol* member = SkipMember(cls);
            if (auto field = As<TVariable>(member)) {
                PushName(code, field->FlashName);
                code += Action::GetMember;
                type = field->Type;
                if (C.Checks) CheckRead(code, name = DisplayName(field), PreviousPlace());
            } else if (auto property = As<TProperty>(member)) {
                PushName(code, property->FlashName);
                code += Action::GetMember;
                type = property->Type;
                if (C.Checks) CheckRead(code, name = DisplayName(property), PreviousPlace());
            } else if (auto method = As<TMethod>(member)) {
                // the arguments go before the object the method is called on
                const std::string object = code.substr(start);
                code.resize(start);
                CallRoutine(code, object, method);
                type = method->ResultType;
                if (C.Checks) name = DisplayName(method) + "(...)";
            } else {
                Error(std::string("Unexpected variable suffix ") + SymbolClassName(member));
            }
            continue;
        }
        const TokenPlace bracket = Here();
        DropToken(Token::LBracket);
        if (type == C.StringType) {
            // charAt(index - 1): string indexes start at 1
            const std::string object = code.substr(start);
            code.resize(start);
            IntegerExpression(code);
            swf::PushIntegerValue(code, 1);
            code += Action::Subtract;
            swf::PushIntegerValue(code, 1);
            code += object;
            PushName(code, "charAt");
            swf::MergePushes(code, start);
            code += Action::CallMethod;
            type = C.CharType;
        } else if (ArrayOf(type)) {
            ArrayIndex(code, type);
            code += Action::GetMember;
            if (C.Checks) CheckRead(code, name += "[...]", bracket);
        } else if (auto cls = As<TClass>(type)) {
            auto* property = As<TProperty>(FindMember(cls, "[]"));
            if (!property) Error("no [] property");
            Expression(code);
            code += Action::GetMember;
            type = property->Type;
            if (C.Checks) CheckRead(code, name += "[...]", bracket);
        } else {
            WordError("Array expected");
        }
        DropToken(Token::RBracket);
    }
}

// The index of one bracket: every dimension of a multi-dimensional array, separated by commas,
// each stored from 0. The type becomes the final element type.
void TCompiler::ArrayIndex(std::string& code, TSymbol*& type) {
    // The type must already be known to be an array, as array is used unchecked; VarSuffix and the
    // recursion below both test it first.
    TArray* array = ArrayOf(type);
    PushInteger(code);
    // For array [3..7] the index 5 becomes 5 - 3 = 2. A low bound of 0 needs no subtraction.
    if (array->LowBound != 0) {
        swf::PushIntegerValue(code, array->LowBound);
        code += Action::Subtract;
    }
    type = array->ElementType;
    // An element that is itself an array must get its index in the same bracket. With bounds
    // [1..3, 4..6], a[2, 5] compiles to 2 - 1, GetMember, 5 - 4; the last GetMember is left to the
    // caller.
    if (ArrayOf(type)) {
        DropToken(Token::Comma);
        code += Action::GetMember;
        ArrayIndex(code, type);
    }
}

// Gives the index code apart from the array's. With several dimensions it contains a GetMember for
// each but the last, so the array must already be on the stack when it runs.
std::string TCompiler::ArrayIndex(TSymbol*& type) {
    std::string code;
    ArrayIndex(code, type);
    return code;
}

void TCompiler::PushString(std::string& code) {
    const TokenPlace start = Here();
    TSymbol* type = Expression(code);
    if (type != C.StringType && type != C.CharType)
        Fault("String expected", TypeCause(C.StringType, type, start));
}

void TCompiler::PushInteger(std::string& code) {
    const TokenPlace start = Here();
    if (TSymbol* type = Expression(code); type != C.IntegerType)
        Fault("Integer expected", TypeCause(C.IntegerType, type, start));
}

void TCompiler::PushDouble(std::string& code) {
    const TokenPlace start = Here();
    if (TSymbol* type = Expression(code); !C.IsNumeric(type))
        Fault("Integer or Double expected", TypeCause(C.DoubleType, type, start));
}

void TCompiler::PushBoolean(std::string& code) {
    const TokenPlace start = Here();
    if (TSymbol* type = Expression(code); type != C.BooleanType)
        Fault("Boolean expected", TypeCause(C.BooleanType, type, start));
}

// [ value, value, ... ]: the first value ends up at index 0.
void TCompiler::PushArray(std::string& code, TArray* array) {
    DropToken(Token::LBracket);
    // PushKind compiles the elements and comes back here for an element type that is an array, so
    // literals can be nested. Passing false leaves the bounds of an open type, which other
    // variables may share, as they are.
    code += ArrayLiteral(array, Token::RBracket, &TCompiler::PushKind, false);
}

// The values of an array literal after its opening bracket, up to `close`: each compiled by
// `element` and put in front of those before it, since InitArray makes the value it pops first
// index 0; then their count and InitArray. A fixed array needs exactly its number of values; an
// open one takes any number, and with fixOpenBounds the open type itself gets the bounds of the
// values (which every later use of the type then sees).
std::string TCompiler::ArrayLiteral(TArray* array, Token close,
                                    void (TCompiler::*element)(std::string&, TSymbol*),
                                    bool fixOpenBounds) {
    // Each value gets its own string because the order can be turned round only once all are
    // compiled.
    std::vector<std::string> values;
    while (!SkipToken(close)) {
        (this->*element)(values.emplace_back(), array->ElementType);
        // The comma is required only when the closing token does not follow, and the loop tests
        // for that token again after it, so a comma after the last value is accepted.
        if (Current != close) DropToken(Token::Comma);
    }
    const auto count = static_cast<int32_t>(values.size());
    if (array->Open && fixOpenBounds) {
        array->Open = 0;
        array->LowBound = 0;
        // Three values give the bounds 0..2, and an empty literal gives 0..-1. With Open cleared,
        // HIGH on this type becomes a constant.
        array->HighBound = count - 1;
    } else if (!array->Open) {
        // Computed in 64 bits so that widely spaced bounds cannot overflow; bounds 1..3 give 3.
        int64_t n = int64_t(array->HighBound) - array->LowBound + 1;
        if (count < n) Error("Not enough items");
        if (count > n) Error("Too many items");
    }
    std::string elements;
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        elements += *it;
    // The count goes on last because InitArray pops it first. For [10, 20, 30] the pushes are 30,
    // 20, 10, 3, which also means the last value's code runs first.
    swf::PushIntegerValue(elements, count);
    elements += Action::InitArray;
    return elements;
}

// A value of the given declared type.
void TCompiler::PushKind(std::string& code, TSymbol* type) {
    if (TArray* array = ArrayOf(type); array && Current == Token::LBracket)
        return PushArray(code, array);
    if (type == C.StringType) return PushString(code);
    if (type == C.IntegerType) return PushInteger(code);
    if (type == C.DoubleType) return PushDouble(code);
    if (type == C.BooleanType) return PushBoolean(code);
    if (Is<TPrototype>(type)) return PushMethod(code);
    if (Is<TClass>(type)) return PushInstance(code);
    const TokenPlace start = Here();
    TSymbol* given = Expression(code);
    auto baseOf = [](TSymbol* t) -> TSymbol* {
        if (auto alias = As<TBaseTypeAlias>(t)) t = alias->AliasedType;
        return Is<TBaseType>(t) ? t : nullptr;
    };
    bool accepted = given == type || (Is<TClass>(given) && type == C.ObjectType) ||
                    (ArrayOf(given) && ArrayOf(type));
    if (!accepted) {
        TSymbol* a = baseOf(given);
        TSymbol* b = baseOf(type);
        accepted = a && b && (a == b || (C.IsNumeric(a) && C.IsNumeric(b)));
    }
    if (!accepted) Fault(type->Name + " expected", TypeCause(type, given, start));
}

// "Class expected" after a '.' on a value of a type that has no members.
void TCompiler::NoMembers(TSymbol* type) {
    ErrorCause cause = CauseOf(CauseKind::NoMembers);
    cause.Found = FactsOf(type);
    Fault("Class expected", cause);
}

// No operand starts with the current token.
void TCompiler::NoOperand() {
    Fault("Unexpected token " + RawText, CauseOf(CauseKind::OperandStart));
}

// HIGH or LOW of what is no array variable: "Unexpected token", with what the argument is.
void TCompiler::NoArrayVariable() {
    ErrorCause cause = CauseOf(CauseKind::HighLow);
    if (auto constant = As<TConstant>(Current == Token::ConstantName ? C.LastSymbol : nullptr))
        if (auto array = ArrayOf(constant->Type); array && !array->Open) {
            cause.Bounds = true;
            cause.Name = RawText;
            cause.Low = array->LowBound;
            cause.High = array->HighBound;
        }
    Fault("Unexpected token", cause);
}

// A call that takes no member (a routine named alone) followed by '.': the notes about an error
// there say so.
void TCompiler::NoMemberAfterCall(const TMethod* routine) {
    if (Current != Token::Dot) return;
    ResultDot = Here();
    ResultOf = routine;
}

} // namespace velkaro
