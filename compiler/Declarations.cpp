// Types, constants and variables: type references, the TYPE, CONST and VAR declarations, and
// the code that creates arrays and initialises constant arrays.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

namespace velkaro {

using swf::Action;

// Answers null when the type, once resolved by FinalType, is no array, so callers use it both as
// the test and as the way to the bounds and element type.
TArray* TCompiler::ArrayOf(TSymbol* type) const {
    return const_cast<TArray*>(As<TArray>(FinalType(type)));
}

// : type   (the keyword context is the type context from the colon to the token after the type)
TSymbol* TCompiler::TypeAfterColon() {
    ContextGuard context(*this, Context::Type);
    DropToken(Token::Colon);
    return GetType();
}

// type = ClassName | TypeName | OBJECT | PROCEDURE ... | FUNCTION ... | ARRAY ...
TSymbol* TCompiler::GetType() {
    NestingGuard guard(*this);
    switch (Current) {
    case Token::ClassName: {
        TSymbol* cls = C.LastSymbol;
        NextToken();
        return cls;
    }
    case Token::TypeName: {
        TSymbol* type = C.LastSymbol;
        if (!Is<TBaseType>(type) && !Is<TBaseTypeAlias>(type) && !Is<TPrototype>(type))
            Fault("Type expected", CauseOf(CauseKind::TypeStart));
        NextToken();
        return type;
    }
    case Token::OBJECT: NextToken(); return C.ObjectType;
    case Token::PROCEDURE:
    case Token::FUNCTION: return FunctionPrototype(std::string(), Current == Token::PROCEDURE);
    case Token::ARRAY: break;
    default: Fault("Type expected", CauseOf(CauseKind::TypeStart));
    }
    // ARRAY OF T | ARRAY [l..h, ...] OF T
    NextToken();
    auto* first = C.New<TArray>();
    first->Next = C.Arrays;
    C.Arrays = first;
    if (SkipToken(Token::OF)) {
        first->Open = 1;
        first->ElementType = GetType();
        return first;
    }
    DropToken(Token::LBracket);
    TArray* last = first;
    for (;;) {
        last->LowBound = GetInteger();
        DropToken(Token::DotDot);
        last->HighBound = GetInteger();
        if (!SkipToken(Token::Comma)) break;
        auto* next = C.New<TArray>();
        next->Next = C.Arrays;
        C.Arrays = next;
        last->ElementType = next;
        last = next;
    }
    DropToken(Token::RBracket);
    DropToken(Token::OF);
    last->ElementType = GetType();
    return first;
}

TClass* TCompiler::GetClass() {
    auto* cls = As<TClass>(GetType());
    if (!cls) WordError("Class expected");
    return cls;
}

// name = type ;
void TCompiler::TypeDeclaration() {
    ContextGuard context(*this, Context::Declaration);
    std::string name = RawText;
    const TokenPlace at = Here();
    std::string upperName = GetIdent();
    DropToken(Token::Equal);
    switch (Current) {
    case Token::EXTERNAL:
        NextToken();
        ExternalFlashClass(name, upperName, at);
        break;
    case Token::CLASS: DefineUserClass(name, upperName, at); break;
    case Token::PROCEDURE:
    case Token::FUNCTION: {
        TPrototype* prototype = FunctionPrototype(upperName, Current == Token::PROCEDURE);
        prototype->Spelling = name;
        Declared(prototype, at);
        break;
    }
    default: {
        TSymbol* type = GetType();
        TBaseTypeAlias* alias = C.AddAlias(upperName, type);
        alias->Spelling = name;
        Declared(alias, at);
    }
    }
    DropToken(Token::Semicolon);
}

// name [: type] = value ;
void TCompiler::ConstDeclaration() {
    auto* constant = NewNamed<TConstant>();
    {
        ContextGuard context(*this, Context::Declaration);
        NextToken();
        TSymbol* declared = nullptr;
        if (SkipToken(Token::Colon)) declared = GetType();
        {
            ContextGuard valueContext(*this, Context::ConstantValue);
            DropToken(Token::Equal);
            if (!declared) {
                TExpression value = Expression();
                constant->ValueCode = value.code;
                constant->Type = value.type;
            } else {
                constant->Type = declared;
                // A typed constant must be an array: its value is refused where the ';' is
                // expected.
                if (!ArrayOf(declared) && Current != Token::Semicolon) {
                    ErrorCause cause = CauseOf(CauseKind::TypedConstant);
                    cause.Name = constant->FlashName;
                    Fault("Unexpected token", cause);
                }
                if (TArray* array = ArrayOf(declared)) {
                    std::string setup = PushName(constant->FlashName);
                    setup += ConstArray(array);
                    GlobalSetupCode += setup + Action::SetVariable;
                    constant->ValueCode = PushName(constant->FlashName) + Action::GetVariable;
                }
            }
        }
    }
    DropToken(Token::Semicolon);
    constant->Next = C.Symbols;
    C.Symbols = constant;
}

// ( value, value, ... ) for an array constant; the first value ends up at index 0.
std::string TCompiler::ConstArray(TArray* array) {
    DropToken(Token::LParen);
    return ArrayLiteral(array, Token::RParen, &TCompiler::PushConst, true);
}

// Called back by ArrayLiteral for an element. An element that is itself an array goes back to
// ConstArray, so a two-dimensional constant is written with nested parentheses: ((1, 2), (3, 4)).
void TCompiler::PushConst(std::string& code, TSymbol* elementType) {
    if (auto array = As<TArray>(elementType)) {
        code += ConstArray(array);
        return;
    }
    if (elementType == C.IntegerType) return PushInteger(code);
    if (elementType == C.DoubleType) return PushDouble(code);
    if (elementType == C.StringType) return PushString(code);
    Error("Const of type " + elementType->Name);
}

// An Array object for each outer dimension, the innermost ones empty.
std::string TCompiler::ArrayCreation(const TArray* array) {
    // For ARRAY [0..2, 1..4] OF T the outer count is 3: three empty inner arrays are created on
    // the stack, then 3 and "Array" are pushed, and NewObject takes the three as its elements. The
    // inner bounds 1..4 produce no code.
    std::string code;
    if (auto inner = ArrayOf(array->ElementType)) {
        // Counted in 64 bits, so 32-bit bounds cannot overflow: -2147483648..2147483647 gives
        // 4294967296.
        int64_t n = int64_t(array->HighBound) - array->LowBound + 1;
        for (int64_t i = 0; i < n; ++i) {
            code += ArrayCreation(inner);
            // Checked after each element, so huge bounds stop at 16777216 bytes instead of filling
            // memory. It also keeps n small enough for the cast below.
            if (code.size() > (1u << 24)) Error("Code too large");
        }
        // Bounds in reverse order, such as 5..3, give n = -1; the loop adds nothing and the count
        // becomes 0.
        return code + swf::PushIntegerValue(static_cast<int32_t>(std::max<int64_t>(n, 0))) +
               PushName("Array") + Action::NewObject;
    }
    return swf::PushIntegerValue(0) + PushName("Array") + Action::NewObject;
}

// a, b, c : type    (owner: none, a routine or a user class; the variables join list)
// The names are completed from the last to the first: c takes the lowest register and its
// code comes first.
std::string TCompiler::VarDeclaration(TSymbol* owner, TSymbol*& list, bool inPlace) {
    std::vector<TVariable*> names;
    do {
        auto* variable = NewNamed<TVariable>();
        variable->Owner = owner;
        variable->Next = list;
        list = variable;
        names.push_back(variable);
        NextToken();
    } while (SkipToken(Token::Comma));
    TSymbol* type = TypeAfterColon();
    std::string code;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        TVariable* variable = *it;
        variable->Type = type;
        if (auto routine = As<TMethod>(owner)) {
            if (routine->RegisterCounter >= 255) Error("Too many local variables");
            variable->Register = static_cast<uint8_t>(routine->RegisterCounter++);
        }
        // An array type gets its Array object, whether written here or named by an alias.
        if (TArray* array = ArrayOf(type)) {
            std::string value = ArrayCreation(array);
            if (inPlace || !owner) {
                TInstance target;
                VarInstance(variable, target);
                code += swf::MergePushes(target.objectCode + value) + target.writeCode;
            } else {
                code +=
                    swf::MergePushes(swf::PushRegister(1) + PushName(variable->FlashName) + value) +
                    Action::SetMember;
            }
        }
    }
    return code;
}

} // namespace velkaro
