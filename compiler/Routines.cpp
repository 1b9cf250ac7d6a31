// Procedures, functions and methods: headings, parameters, bodies, EXTERNAL routines,
// inherited calls, and the DefineFunction2 action each routine becomes.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

namespace velkaro {

using swf::Action;
using swf::MergePushes;

// name [( parameters )] [: type]   after PROCEDURE, FUNCTION or CONSTRUCTOR
TMethod* TCompiler::GetMethod(TClass* cls, bool isProcedure) {
    auto* routine = C.New<TMethod>();
    routine->OwnerClass = cls;
    if (cls && FindOwnMember(cls, Value)) Error("Duplicate ident");
    routine->FlashName = RawText;
    routine->DeclaredName = RawText;
    routine->Name = Value;
    routine->RegisterCounter = 2;
    Declared(routine);
    NextToken();
    if (Current == Token::LParen) ParameterList(routine);
    if (!isProcedure) {
        routine->ResultType = TypeAfterColon();
        auto* result = C.New<TVariable>();
        result->Name = "RESULT";
        result->FlashName = "$Result";
        result->Owner = routine;
        result->Type = routine->ResultType;
        CopyPlace(*result, *routine); // Result stands for the function
        if (routine->RegisterCounter >= 255) Error("Too many registers");
        result->Register = static_cast<uint8_t>(routine->RegisterCounter++);
        result->Next = routine->Locals;
        routine->Locals = result;
        routine->ResultVariable = result;
    }
    TSymbol*& list = cls ? cls->Members : C.Symbols;
    routine->Next = list;
    list = routine;
    return routine;
}

// ( group ; group ... ) read in the parameter context
void TCompiler::ParameterList(TFunction* routine) {
    ContextGuard context(*this, Context::Parameters);
    NextToken();
    // An empty pair of parentheses passes, and so does a semicolon after the last group, because
    // the closing parenthesis is tested again before each group.
    while (!SkipToken(Token::RParen)) {
        GetParam(routine, nullptr);
        if (Current != Token::RParen) DropToken(Token::Semicolon);
    }
}

// The declared parameters repeated in a definition heading; without any, an empty pair.
void TCompiler::DefinitionParameters(TMethod* routine) {
    if (routine->ParameterCount > 0) {
        ContextGuard context(*this, Context::Parameters);
        DropToken(Token::LParen);
        DropParams(routine);
        DropToken(Token::RParen);
    } else if (SkipToken(Token::LParen)) {
        DropToken(Token::RParen);
    }
}

// What EXIT runs in a routine: a function returns its result, a procedure undefined.
std::string TCompiler::ExitCode(const TMethod* routine) const {
    // Return takes its value from the stack. A procedure therefore pushes undefined, and its
    // callers can drop one result whichever kind of routine they called.
    if (routine->ResultVariable)
        return swf::PushRegister(routine->ResultVariable->Register) + Action::Return;
    return swf::PushUndefinedValue() + Action::Return;
}

// [CONST | VAR] name [, name ...] : type [= default]   (one group; answers its first parameter)
TParameter* TCompiler::GetParam(TFunction* routine, TParameter* previous) {
    uint8_t constFlag = previous ? previous->ConstFlag : 0;
    uint8_t varFlag = previous ? previous->VarFlag : 0;
    if (!previous) {
        if (SkipToken(Token::CONST))
            constFlag = 1;
        else if (SkipToken(Token::VAR))
            varFlag = 1;
    }
    std::vector<TParameter*> group;
    do {
        auto* parameter = NewNamed<TParameter>();
        parameter->ConstFlag = constFlag;
        parameter->VarFlag = varFlag;
        if (routine->RegisterCounter >= 255) Error("Too many registers");
        parameter->Register = static_cast<uint8_t>(routine->RegisterCounter++);
        if (FindName(routine->Parameters, parameter->Name)) Error("Duplicate identifier");
        parameter->Next = parameter->NextParameter = routine->Parameters;
        routine->Parameters = parameter;
        ++routine->ParameterCount;
        group.push_back(parameter);
        NextToken();
    } while (SkipToken(Token::Comma));
    TSymbol* type = TypeAfterColon();
    std::string defaultCode;
    if (SkipToken(Token::Equal)) {
        TExpression value = Expression();
        // A one-character literal is a CHAR, which a STRING parameter takes like any argument.
        bool character = value.type == C.CharType && type == C.StringType;
        if (!IsAssignable(value, type) && !character)
            Fault("Type mismatch", AssignmentCause(type, value.type));
        auto* method = As<TMethod>(routine);
        bool external = method && method->OwnerClass && !Is<TUserClass>(method->OwnerClass);
        defaultCode = external ? std::string(1, '\0') : value.code;
    }
    for (TParameter* parameter : group) {
        parameter->Type = type;
        parameter->DefaultCode = defaultCode;
    }
    return group.front();
}

// a.b.c: identifiers as written, joined with '.'
std::string TCompiler::DottedName() {
    // Each part is copied before NextToken, which starts a new token and clears RawText.
    std::string name = RawText;
    NextToken();
    while (SkipToken(Token::Dot)) {
        name += "." + RawText;
        NextToken();
    }
    return name;
}

// [VAR declarations]: the locals of a routine; appends their initialisation code.
void TCompiler::LocalVariables(std::string& code, TMethod* routine) {
    if (!SkipToken(Token::VAR)) return;
    do {
        // Initialisation code goes into the body ahead of the statements, so it runs on every
        // call. At least one declaration must follow VAR, and the list ends at the first token
        // that is not a word, such as BEGIN.
        code += VarDeclaration(routine, routine->Locals, true);
        DropToken(Token::Semicolon);
    } while (IsWordToken(Current));
}

// PROCEDURE name ...; [EXTERNAL [a.b.name];] | [VAR ...] BEGIN ... END;
void TCompiler::RoutineDefinition(std::string& code, bool isProcedure) {
    TMethod* routine = GetMethod(nullptr, isProcedure);
    bool separated = SkipToken(Token::Semicolon);
    if (Current == Token::EXTERNAL || (IsWordToken(Current) && Value == "EXTERNAL")) {
        routine->External = true;
        NextToken();
        if (!SkipToken(Token::Semicolon)) {
            std::string path = DottedName();
            auto dot = path.find_last_of('.');
            if (dot == std::string::npos) WordError("Unexpected token");
            routine->FlashName = path.substr(dot + 1);
            std::string object = path.substr(0, dot);
            for (char& c : object)
                if (c == '.') c = ':';
            routine->ExternalPath = object;
            DropToken(Token::Semicolon);
        }
        return;
    }
    if (!separated) DropToken(Token::Semicolon);

    ScopeGuard scope(C, routine);
    BodyGuard guard(*this, ExitCode(routine), nullptr);
    std::string& body = Body.Code;
    LocalVariables(body, routine);
    {
        ContextGuard context(*this, Context::Statements);
        BlockGuard block(*this);
        DropToken(Token::BEGIN);
        StatementSequence(body, Token::END);
    }
    if (routine->ResultVariable) body += ExitCode(routine);
    DropToken(Token::Semicolon);
    FunctionDefinition(code, routine, routine->FlashName, body);
}

// PROCEDURE Class.Method [( parameters )] [: Type]; [VAR ...] BEGIN ... END;
void TCompiler::DefineMethod(std::string& code) {
    auto* cls = As<TUserClass>(GetClass());
    if (!cls) Error("Not a user defined class");
    DropToken(Token::Dot);
    auto* method = As<TMethod>(FindOwnMember(cls, Value));
    if (!method || method == cls->Constructor) {
        if (C.Query) C.Query->MembersWanted(*this, cls, MemberChoice::OwnMethods);
        WordError("Method expected");
    }
    ScopeGuard classScope(C, cls);
    ScopeGuard methodScope(C, method);
    NextToken();
    if (method->Defined) Error("Method already defined");
    DefinitionParameters(method);
    if (method->ResultType) {
        DropToken(Token::Colon);
        DropIdent(method->ResultType->Name);
    }
    DropToken(Token::Semicolon);
    BodyGuard guard(*this, ExitCode(method), cls);
    std::string& body = Body.Code;
    LocalVariables(body, method);
    {
        ContextGuard context(*this, Context::Statements);
        BlockGuard block(*this);
        DropToken(Token::BEGIN);
        MethodStatements(body);
    }
    if (method->ResultVariable) body += ExitCode(method);
    if (body.empty()) body = ActionCode(Action::Return);
    DropToken(Token::Semicolon);
    FunctionDefinition(code, method, cls->FlashName + "$" + method->FlashName, body);
}

// The statements of a method or constructor body up to its END; among them, INHERITED
// Name(...) calls the ancestor's routine on the current object.
void TCompiler::MethodStatements(std::string& code) {
    while (!SkipToken(Token::END)) {
        if (SkipToken(Token::INHERITED))
            InheritedCall(code, Body.Class);
        else
            Statement(code);
        StatementEnd(Token::END);
    }
}

// Re-reads a declared parameter list in a definition heading.
void TCompiler::DropParams(TMethod* routine) {
    bool first = true;
    bool grouped = false;
    for (TParameter* p : DeclarationOrder(routine->Parameters)) {
        if (!first && !grouped) SkipToken(Token::Semicolon);
        first = false;
        if (p->ConstFlag) DropToken(Token::CONST);
        DropIdent(p->Name);
        grouped = SkipToken(Token::Comma);
        if (grouped) continue;
        DropToken(Token::Colon);
        if (!p->Type->Name.empty()) {
            DropIdent(p->Type->Name);
        } else if (auto array = As<TArray>(p->Type); array && array->Open) {
            DropToken(Token::ARRAY);
            DropToken(Token::OF);
            DropIdent(array->ElementType->Name);
        } else {
            Fault("Kind ?", CauseOf(CauseKind::ParameterType));
        }
    }
}

// INHERITED name [( arguments )]: calls the ancestor's function on the current object; the
// result is dropped.
void TCompiler::InheritedCall(std::string& code, TUserClass* cls) {
    InheritedCallTo(code, InheritedSymbol(cls));
}

// The ancestor's function is called through its call method with register 1 as this, so that
// inside it register 1 is the current object, as in any method call.
void TCompiler::InheritedCallTo(std::string& code, TSymbol* member) {
    auto* method = As<TMethod>(member);
    if (!method) {
        ErrorCause cause = CauseOf(CauseKind::InheritedMember);
        cause.Name = DisplayName(member);
        Fault("Unexpected " + member->FlashName, cause);
    }
    int count = 0;
    const std::size_t start = code.size();
    ArgumentList(code, method, count);
    std::string owner = method->OwnerClass ? method->OwnerClass->FlashName : std::string();
    bool isConstructor = method->OwnerClass && method->OwnerClass->Constructor == method;
    std::string function = owner + "$" + (isConstructor ? method->DeclaredName : method->FlashName);
    swf::PushRegister(code, 1);
    swf::PushIntegerValue(code, count + 1);
    PushName(code, function);
    MergePushes(code, start);
    code += Action::GetVariable;
    PushName(code, "call");
    code += Action::CallMethod;
    code += Action::Pop;
}

// DefineFunction2: name, parameters with their registers, the register count, the body. The
// routine counts as defined from here on; its body is not kept.
void TCompiler::FunctionDefinition(std::string& code, TMethod* routine,
                                   const std::string& functionName, std::string_view body) {
    routine->Defined = true;
    // DefineFunction2 stores the body's length in 16 bits and the register count in 8, hence both
    // limits.
    if (body.size() > 0xFFFF) Error("Routine too large");
    if (routine->RegisterCounter > 255) Error("Too many registers");
    std::vector<swf::FunctionParameter> parameters;
    for (TParameter* p : DeclarationOrder(routine->Parameters))
        parameters.push_back({p->Register, p->FlashName});
    using namespace swf::function_flag;
    try {
        // PreloadThis puts this into register 1, and suppressing arguments and super keeps them
        // from taking the registers after it, where GetMethod starts the parameters.
        swf::DefineFunction2(code, functionName, parameters,
                             static_cast<uint8_t>(routine->RegisterCounter),
                             PreloadThis | SuppressArguments | SuppressSuper, body);
    } catch (const swf::EncodeError& e) {
        // An encoding failure becomes a compile error at the current token, so it reaches the user
        // with a source position.
        Error(e.what());
    }
}

} // namespace velkaro
