// Operands: literals, identifiers, parentheses, typecasts and the built-in functions, their
// member and index suffixes, and the typed pushes used wherever a value of a declared type
// is needed.
#include "compiler/Characters.h"
#include "compiler/Compiler.h"

#include <charconv>

namespace velkaro {

using swf::Action;

// factor = NIL | SELF | NOT expression | + expression | ( expression ) | - factor
//        | TRUE | FALSE | string | number | built-in | identifier suffixes | class ...
TExpression TCompiler::Expression1() {
    NestingGuard guard(*this);
    TExpression e;
    if (SkipToken(Token::NIL)) return {swf::PushNullValue(), C.ObjectType};
    if (SkipToken(Token::SELF)) return {swf::PushRegister(1), C.ObjectType};
    if (SkipToken(Token::NOT)) {
        e = Expression();
        _Not(e);
        return e;
    }
    if (SkipToken(Token::Plus)) {
        e = Expression();
        if (!C.IsNumeric(e.type)) Error("Integer or Double expected");
        return e;
    }
    if (SkipToken(Token::LParen)) {
        e = Expression();
        DropToken(Token::RParen);
        return e;
    }
    switch (Current) {
    case Token::Minus:
        NextToken();
        e = Expression1();
        Negate(e);
        return e;
    case Token::TRUE:
    case Token::FALSE:
        e = {swf::PushBooleanValue(Current == Token::TRUE), C.BooleanType};
        NextToken();
        return e;
    case Token::String:
        e = {PushName(Value), Value.size() == 1 ? C.CharType : C.StringType};
        NextToken();
        return e;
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
            e = {swf::PushDoubleValue(value), C.DoubleType};
        } else {
            BitsCount(digits);
            e = {swf::PushIntegerValue(StrToInt(digits)), C.IntegerType};
        }
        NextToken();
        return e;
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
    case Token::LOW: return BuiltinFunction(Current);
    case Token::VariableName: {
        auto* variable = As<TVariable>(C.LastSymbol);
        e = {PushVariable(variable), variable->Type};
        NextToken();
        break;
    }
    case Token::ParameterName: {
        auto* parameter = As<TParameter>(C.LastSymbol);
        e = {swf::PushRegister(parameter->Register), parameter->Type};
        NextToken();
        break;
    }
    case Token::PropertyName: {
        auto* property = As<TProperty>(C.LastSymbol);
        e = {swf::MergePushes(swf::PushRegister(1) + PushName(property->FlashName)) +
                 Action::GetMember,
             property->Type};
        NextToken();
        break;
    }
    case Token::ConstantName: {
        auto* constant = As<TConstant>(C.LastSymbol);
        e = {constant->ValueCode, constant->Type};
        NextToken();
        break;
    }
    case Token::MethodName: {
        auto* routine = As<TMethod>(C.LastSymbol);
        NextToken();
        return {CallRoutine(RoutineObjectCode(routine), routine), routine->ResultType};
    }
    case Token::ClassName: {
        auto* cls = As<TClass>(C.LastSymbol);
        NextToken();
        if (SkipToken(Token::LParen)) {
            TExpression object = Expression();
            if (!C.IsClassType(object.type)) Error("Object expected");
            DropToken(Token::RParen);
            e = {object.code, cls};
        } else {
            e = {ConstructClass(cls), cls};
        }
        break;
    }
    default: Error("Unexpected token " + RawText);
    }
    VarSuffix(e);
    return e;
}

// INTTOSTR, FLOATTOSTR, BOOLTOSTR, TRUNC, COPY, LENGTH, ORD, CHR, ABS, HIGH and LOW.
TExpression TCompiler::BuiltinFunction(Token function) {
    NextToken();
    DropToken(Token::LParen);
    TExpression e;
    switch (function) {
    case Token::INTTOSTR: e = {IntegerExpressionCode(), C.StringType}; break;
    case Token::FLOATTOSTR:
        e = Expression();
        if (!C.IsDouble(e.type)) Error("Double expected");
        e.type = C.StringType;
        break;
    case Token::BOOLTOSTR:
        e = Expression();
        if (e.type != C.BooleanType) Error("Boolean expected");
        e.type = C.StringType;
        break;
    case Token::TRUNC:
        e = Expression();
        if (e.type != C.DoubleType) Error("Double expected");
        e = {e.code + Action::ToInteger, C.IntegerType};
        break;
    case Token::COPY: {
        std::string s = StringExpressionCode();
        DropToken(Token::Comma);
        std::string start = IntegerExpressionCode();
        DropToken(Token::Comma);
        std::string count = IntegerExpressionCode();
        e = {s + start + count + Action::MBStringExtract, C.StringType};
        break;
    }
    case Token::LENGTH:
        e = Expression();
        if (e.type == C.StringType)
            e.code += Action::MBStringLength;
        else if (ArrayOf(e.type))
            e.code += PushName("length") + Action::GetMember;
        else
            Error("String or Array expected");
        e.type = C.IntegerType;
        break;
    case Token::ORD:
        e = Expression();
        if (e.type != C.CharType) Error("Char expected");
        e = {e.code + Action::MBCharToAscii, C.IntegerType};
        break;
    case Token::CHR: e = {IntegerExpressionCode() + Action::MBAsciiToChar, C.CharType}; break;
    case Token::ABS:
        // Keeps a value above 0; any other becomes 0 minus the value.
        e = Expression();
        if (!C.IsNumeric(e.type)) Error("Number expected");
        e.code += Action::PushDuplicate;
        e.code += swf::PushIntegerValue(0) + Action::Greater + swf::JumpIf(10);
        e.code += swf::PushIntegerValue(0) + Action::StackSwap + Action::Subtract;
        break;
    case Token::HIGH:
    case Token::LOW: {
        if (Current != Token::VariableName) Error("Unexpected token");
        auto* variable = As<TVariable>(C.LastSymbol);
        auto* array = As<TArray>(variable->Type);
        if (!array) Error("Array variable expected");
        if (function == Token::HIGH && array->Open) {
            e.code = PushVariable(variable);
            e.code += PushName("length");
            e.code += Action::GetMember;
            e.code += Action::Decrement;
        } else if (function == Token::HIGH) {
            e.code = swf::PushIntegerValue(array->HighBound);
        } else {
            e.code = swf::PushIntegerValue(array->Open ? 0 : array->LowBound);
        }
        e.type = C.IntegerType;
        NextToken();
        break;
    }
    default: break;
    }
    DropToken(Token::RParen);
    return e;
}

// { . member | . LENGTH | [ index ] }
void TCompiler::VarSuffix(TExpression& e) {
    while (Current == Token::Dot || Current == Token::LBracket) {
        if (SkipToken(Token::Dot)) {
            if (ArrayOf(e.type)) {
                DropToken(Token::LENGTH);
                e = {e.code + PushName("length") + Action::GetMember, C.IntegerType};
                continue;
            }
            auto* cls = As<TClass>(e.type);
            if (!cls) Error("Class expected");
            TSymbol* member = SkipMember(cls);
            if (auto field = As<TVariable>(member)) {
                e = {e.code + PushName(field->FlashName) + Action::GetMember, field->Type};
            } else if (auto property = As<TProperty>(member)) {
                e = {e.code + PushName(property->FlashName) + Action::GetMember, property->Type};
            } else if (auto method = As<TMethod>(member)) {
                e = {CallRoutine(e.code, method), method->ResultType};
            } else {
                Error(std::string("Unexpected variable suffix ") + SymbolClassName(member));
            }
            continue;
        }
        DropToken(Token::LBracket);
        if (e.type == C.StringType) {
            // charAt(index - 1): string indexes start at 1
            std::string index = IntegerExpressionCode();
            e = {swf::MergePushes(index + swf::PushIntegerValue(1) + Action::Subtract +
                                  swf::PushIntegerValue(1) + e.code + PushName("charAt")) +
                     Action::CallMethod,
                 C.CharType};
        } else if (ArrayOf(e.type)) {
            e.code += ArrayIndex(e.type) + Action::GetMember;
        } else if (auto cls = As<TClass>(e.type)) {
            auto* property = As<TProperty>(FindMember(cls, "[]"));
            if (!property) Error("no [] property");
            e = {e.code + Expression().code + Action::GetMember, property->Type};
        } else {
            Error("Array expected");
        }
        DropToken(Token::RBracket);
    }
}

// The index of one bracket: every dimension of a multi-dimensional array, separated by commas,
// each stored from 0. The type becomes the final element type.
std::string TCompiler::ArrayIndex(TSymbol*& type) {
    TArray* array = ArrayOf(type);
    std::string index = PushInteger();
    if (array->LowBound != 0) index += swf::PushIntegerValue(array->LowBound) + Action::Subtract;
    type = array->ElementType;
    if (ArrayOf(type)) {
        DropToken(Token::Comma);
        index += Action::GetMember;
        index += ArrayIndex(type);
    }
    return index;
}

std::string TCompiler::PushString() {
    TExpression e = Expression();
    if (e.type != C.StringType && e.type != C.CharType) Error("String expected");
    return e.code;
}

std::string TCompiler::PushInteger() {
    TExpression e = Expression();
    if (e.type != C.IntegerType) Error("Integer expected");
    return e.code;
}

std::string TCompiler::PushDouble() {
    TExpression e = Expression();
    if (!C.IsNumeric(e.type)) Error("Integer or Double expected");
    return e.code;
}

std::string TCompiler::PushBoolean() {
    TExpression e = Expression();
    if (e.type != C.BooleanType) Error("Boolean expected");
    return e.code;
}

// [ value, value, ... ]: the first value ends up at index 0.
std::string TCompiler::PushArray(TArray* array) {
    DropToken(Token::LBracket);
    return ArrayLiteral(array, Token::RBracket, &TCompiler::PushKind, false);
}

// The values of an array literal after its opening bracket, up to `close`: each compiled by
// `element` and put in front of those before it, since InitArray makes the value it pops first
// index 0; then their count and InitArray. A fixed array needs exactly its number of values; an
// open one takes any number, and with fixOpenBounds the open type itself gets the bounds of the
// values (which every later use of the type then sees).
std::string TCompiler::ArrayLiteral(TArray* array, Token close,
                                    std::string (TCompiler::*element)(TSymbol*),
                                    bool fixOpenBounds) {
    std::string elements;
    int32_t count = 0;
    while (!SkipToken(close)) {
        elements = (this->*element)(array->ElementType) + elements;
        ++count;
        if (Current != close) DropToken(Token::Comma);
    }
    if (array->Open && fixOpenBounds) {
        array->Open = 0;
        array->LowBound = 0;
        array->HighBound = count - 1;
    } else if (!array->Open) {
        int64_t n = int64_t(array->HighBound) - array->LowBound + 1;
        if (count < n) Error("Not enough items");
        if (count > n) Error("Too many items");
    }
    return elements + swf::PushIntegerValue(count) + Action::InitArray;
}

// A value of the given declared type.
std::string TCompiler::PushKind(TSymbol* type) {
    if (TArray* array = ArrayOf(type); array && Current == Token::LBracket) return PushArray(array);
    if (type == C.StringType) return PushString();
    if (type == C.IntegerType) return PushInteger();
    if (type == C.DoubleType) return PushDouble();
    if (type == C.BooleanType) return PushBoolean();
    if (Is<TPrototype>(type)) return PushMethod();
    if (Is<TClass>(type)) return PushInstance();
    TExpression e = Expression();
    auto baseOf = [](TSymbol* t) -> TSymbol* {
        if (auto alias = As<TBaseTypeAlias>(t)) t = alias->AliasedType;
        return Is<TBaseType>(t) ? t : nullptr;
    };
    bool accepted = e.type == type || (Is<TClass>(e.type) && type == C.ObjectType) ||
                    (ArrayOf(e.type) && ArrayOf(type));
    if (!accepted) {
        TSymbol* a = baseOf(e.type);
        TSymbol* b = baseOf(type);
        accepted = a && b && (a == b || (C.IsNumeric(a) && C.IsNumeric(b)));
    }
    if (!accepted) Error(type->Name + " expected");
    return e.code;
}

} // namespace velkaro
