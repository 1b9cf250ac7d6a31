// Instances: operands that can be read and written (variables, parameters, properties, and
// their member selections and indexes), assignment, and property assignment.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

namespace velkaro {

using swf::Action;
using swf::MergePushes;

namespace {

// Going one member deeper: the old object read, then the member's name (or an index).
void Deeper(TInstance& instance, const std::string& member) {
    // The old read code must move into the object code before it is replaced. For a.b, starting
    // with "a" and GetVariable, the object code becomes "a", GetVariable, "b", and GetMember or
    // SetMember finishes it. The type is left to the caller.
    instance.objectCode += instance.readCode + member;
    instance.readCode = ActionCode(Action::GetMember);
    instance.writeCode = ActionCode(Action::SetMember);
}

} // namespace

// The code that reaches a variable, appended to three buffers: the object the value is read from
// or written to, the action reading it and the actions writing it. `object` and `read` may be the
// same buffer: the read code then follows the object code.
void TCompiler::VariableAccess(TVariable* variable, std::string& object, std::string& read,
                               std::string& write) {
    // The owner decides the access: none means a global reached by name, a class means a member of
    // the object in register 1, and a routine means a local. The write code expects the object
    // code's values on the stack with the new value above them.
    TSymbol* owner = variable->Owner;
    if (!owner) {
        PushName(object, variable->FlashName);
        read += Action::GetVariable;
        write += Action::SetVariable;
    } else if (Is<TClass>(owner)) {
        // The buffer may already hold the caller's code, so merging begins where this variable's
        // pushes do.
        const std::size_t start = object.size();
        swf::PushRegister(object, 1);
        PushName(object, variable->FlashName);
        MergePushes(object, start);
        read += Action::GetMember;
        write += Action::SetMember;
    } else if (Is<TMethod>(owner) && variable->Register != 0) {
        // A register needs no object, so `object` gets nothing. StoreRegister leaves the value on
        // the stack, hence the Pop.
        swf::PushRegister(read, variable->Register);
        swf::StoreRegister(write, variable->Register);
        write += Action::Pop;
    } else if (Is<TMethod>(owner)) {
        // Register 0 means that the local has no register and lives under its name. DefineLocal
        // writes it in the routine's own scope.
        PushName(object, variable->FlashName);
        read += Action::GetVariable;
        write += Action::DefineLocal;
    } else {
        Error(std::string("Variable instance for ") + SymbolClassName(owner));
    }
}

void TCompiler::VarInstance(TVariable* variable, TInstance& instance) {
    instance.objectCode.clear();
    instance.readCode.clear();
    instance.writeCode.clear();
    VariableAccess(variable, instance.objectCode, instance.readCode, instance.writeCode);
    instance.type = variable->Type;
    if (C.Checks) Named(instance, variable);
    InstanceSuffix(instance);
}

// With run-time checks: the instance of the symbol named by the token just read (or, for a
// parameter, still current) is called by its name.
void TCompiler::Named(TInstance& instance, const TSymbol* symbol) {
    instance.name = DisplayName(symbol);
    instance.at = IsWordToken(Current) && C.LastSymbol == symbol ? Here() : PreviousPlace();
}

void TCompiler::ParamInstance(TParameter* parameter, TInstance& instance) {
    if (parameter->Register != 0) {
        instance.objectCode.clear();
        instance.readCode = swf::PushRegister(parameter->Register);
        instance.writeCode = swf::StoreRegister(parameter->Register) + Action::Pop;
    } else {
        instance.objectCode = PushName(parameter->FlashName);
        instance.readCode = ActionCode(Action::GetVariable);
        instance.writeCode = ActionCode(Action::DefineLocal);
    }
    instance.type = parameter->Type;
    if (C.Checks) Named(instance, parameter);
    InstanceSuffix(instance);
}

void TCompiler::PropertyInstance(TProperty* property, TInstance& instance) {
    instance.objectCode = MergePushes(swf::PushRegister(1) + PushName(property->FlashName));
    instance.readCode = ActionCode(Action::GetMember);
    instance.writeCode = ActionCode(Action::SetMember);
    instance.type = property->Type;
    if (C.Checks) Named(instance, property);
    InstanceSuffix(instance);
}

void TCompiler::PushVariable(std::string& code, TVariable* variable) {
    if (Current == Token::LBracket) { // the variable's instance takes the index
        TInstance instance;
        VarInstance(variable, instance);
        code += instance.objectCode;
        code += instance.readCode;
        return;
    }
    // Object and read code both go straight into `code`, which leaves the finished read at its
    // end. The write code has no use here and is dropped.
    std::string write;
    VariableAccess(variable, code, code, write);
}

// { [ index ] }: array elements and default properties (a string is not indexed here).
void TCompiler::InstanceSuffix(TInstance& instance) {
    while (SkipToken(Token::LBracket)) {
        ElementOf(instance);
        if (auto cls = As<TClass>(instance.type)) {
            auto* property = As<TProperty>(FindMember(cls, "[]"));
            if (!property) Error("no [] property");
            Deeper(instance, Expression().code);
            instance.type = property->Type;
        } else {
            if (!ArrayOf(instance.type)) NoArray(instance);
            Deeper(instance, ArrayIndex(instance.type));
        }
        DropToken(Token::RBracket);
    }
}

// An element of the instance is selected next: with run-time checks, the instance's read is
// checked first.
void TCompiler::ElementOf(TInstance& instance) {
    if (!C.Checks) return;
    CheckInstance(instance);
    if (!instance.name.empty()) instance.name += "[...]";
}

// "Array expected" for the index of what is no array; a String variable's character cannot be
// assigned.
void TCompiler::NoArray(const TInstance& instance) {
    const bool text = instance.type == C.StringType && PreviousToken == Token::LBracket;
    Fault("Array expected", CauseOf(text ? CauseKind::StringElement : CauseKind::Word));
}

// An instance starting at the current token.
void TCompiler::GetInstance(TInstance& instance) {
    NestingGuard guard(*this);
    switch (Current) {
    case Token::VariableName: {
        auto* variable = As<TVariable>(C.LastSymbol);
        NextToken();
        VarInstance(variable, instance);
        return;
    }
    case Token::ParameterName: {
        auto* parameter = As<TParameter>(C.LastSymbol);
        NextToken();
        ParamInstance(parameter, instance);
        return;
    }
    case Token::PropertyName: {
        auto* property = As<TProperty>(C.LastSymbol);
        NextToken();
        PropertyInstance(property, instance);
        return;
    }
    case Token::MethodName: {
        auto* routine = NamedRoutine();
        NextToken();
        const std::string object = RoutineObjectCode(routine);
        std::string call;
        CallRoutine(call, object, routine);
        NoMemberAfterCall(routine);
        instance = TInstance();
        instance.objectCode = std::move(call);
        instance.type = routine->ResultType;
        return;
    }
    case Token::ClassName: {
        auto* cls = As<TClass>(C.LastSymbol);
        NextToken();
        if (SkipToken(Token::LParen)) {
            const TokenPlace start = Here();
            GetInstance(instance);
            if (!C.IsClassType(instance.type))
                Fault("class expected", TypeCause(C.ObjectType, instance.type, start));
            instance.type = cls;
            DropToken(Token::RParen);
        } else {
            std::string made;
            ConstructClass(made, cls);
            instance = TInstance();
            instance.objectCode = std::move(made);
            instance.type = cls;
        }
        return;
    }
    default: WordError("Unknown instance");
    }
}

// The rest of an instance statement: [ index ] { . member } then := value, or a method call.
void TCompiler::ResolveInstance(std::string& code, TInstance& instance) {
    NestingGuard guard(*this);
    if (SkipToken(Token::LBracket)) {
        if (instance.type == C.StringType) {
            std::string index;
            IntegerExpression(index);
            DropToken(Token::RBracket);
            return StringElementStore(code, instance, index);
        }
        ElementOf(instance);
        if (ArrayOf(instance.type)) {
            Deeper(instance, ArrayIndex(instance.type));
        } else if (auto cls = As<TClass>(instance.type)) {
            auto* property = As<TProperty>(FindMember(cls, "[]"));
            if (!property) Error("No [] property for this class");
            Deeper(instance, Expression().code);
            instance.type = property->Type;
        } else {
            WordError("Array expected");
        }
        DropToken(Token::RBracket);
    }
    if (SkipToken(Token::Dot)) {
        auto* cls = As<TClass>(instance.type);
        if (!cls) NoMembers(instance.type);
        CheckInstance(instance);
        TSymbol* member = SkipMember(cls);
        if (C.Checks) {
            instance.name = DisplayName(member);
            instance.at = PreviousPlace();
        }
        if (auto property = As<TProperty>(member)) {
            if (Current != Token::Dot)
                return SetProperty(code, instance.objectCode + instance.readCode, property);
            Deeper(instance, PushName(property->FlashName));
            instance.type = property->Type;
            return ResolveInstance(code, instance);
        }
        if (auto method = As<TMethod>(member)) {
            CallRoutine(code, instance.objectCode + instance.readCode, method);
            code += Action::Pop;
            return;
        }
        if (auto field = As<TVariable>(member)) {
            Deeper(instance, PushName(field->FlashName));
            instance.type = field->Type;
            return ResolveInstance(code, instance);
        }
        Error(std::string("Suffix ") + SymbolClassName(member));
    }
    DropToken(Token::Assign);
    const std::size_t start = code.size();
    code += instance.objectCode;
    AssignStatement(code, instance.type);
    code += instance.writeCode;
    MergePushes(code, start);
}

// s[i] := c: the string is rebuilt from the characters before i, c and those after i, and
// stored back through the string's own write code.
void TCompiler::StringElementStore(std::string& code, TInstance& instance,
                                   const std::string& index) {
    DropToken(Token::Assign);
    std::string character;
    AssignStatement(character, C.CharType);
    // With s = 'HELLO', i = 2 and c = 'A', the first extract takes 1 character from position 1,
    // 'H', and 'A' is joined to it. The second starts at position 3 and gives 'LLO', so 'HALLO' is
    // stored. Positions count from 1.
    const std::string read = instance.objectCode + instance.readCode;
    const std::size_t start = code.size();
    // Placed first and left at the bottom of the stack for the write code at the end; the copies
    // inside `read` are used up while the string is built.
    code += instance.objectCode;
    // the characters before i
    code += read;
    swf::PushIntegerValue(code, 1);
    code += index;
    swf::PushIntegerValue(code, 1);
    code += Action::Subtract;
    code += Action::MBStringExtract;
    code += character;
    code += Action::StringAdd;
    // the characters after i
    code += read;
    code += index;
    swf::PushIntegerValue(code, 1);
    code += Action::Add2;
    // The whole length serves as the count: it is more than the rest of the string holds, and the
    // extract stops at the end.
    code += read;
    code += Action::MBStringLength;
    code += Action::MBStringExtract;
    code += Action::StringAdd;
    MergePushes(code, start);
    code += instance.writeCode;
}

// The right-hand side of an assignment to a target of the given type.
void TCompiler::AssignStatement(std::string& code, TSymbol* type) {
    if (Is<TClass>(type)) {
        if (Current == Token::ClassName) {
            TClass* cls = GetClass();
            if (Current == Token::LParen)
                Error("Unexpected token",
                      {NoteAt(*this, NoteKind::CastAfterAssign, {DisplayName(cls)})});
            return ConstructClass(code, cls);
        }
        TSymbol* given = Expression(code);
        if (given != type && given != C.ObjectType)
            Fault("Type mismatch", AssignmentCause(type, given));
        return;
    }
    if (Is<TPrototype>(type)) {
        // NIL takes the handler away: onEnterFrame := nil inside the clip's own method.
        if (SkipToken(Token::NIL)) return swf::PushNullValue(code);
        if (Current != Token::MethodName) WordError("Method expected");
        auto* routine = As<TMethod>(C.LastSymbol);
        if (!routine->OwnerClass) Error("Object method expected", HandlerNotes(*this));
        const std::size_t start = code.size();
        swf::PushRegister(code, 1);
        PushName(code, routine->FlashName);
        MergePushes(code, start);
        code += Action::GetMember;
        NextToken();
        return;
    }
    PushKind(code, type);
}

// obj.property := value, with the wrapper that binds an event handler to the current object.
void TCompiler::SetProperty(std::string& code, const std::string& objectCode, TProperty* property) {
    DropToken(Token::Assign);
    auto* prototype = As<TPrototype>(property->Type);
    const std::size_t start = code.size();
    if (prototype && SkipToken(Token::NIL)) {
        code += objectCode;
        PushName(code, property->FlashName);
        MergePushes(code, start);
        code += Action::Delete;
        return;
    }
    if (prototype && prototype->OfObject && property->OwnerClass != Body.Class) {
        auto kind = static_cast<int>(Current);
        if (kind < static_cast<int>(Token::TypeName) ||
            kind > static_cast<int>(Token::ConstantName))
            WordError("Unknow ident " + RawText, HandlerNotes(*this));
        // A global routine is called itself; any other handler is the current object's member
        // of that name, called on the object that assigns it (self).
        auto* global = As<TMethod>(C.LastSymbol);
        if (global && global->OwnerClass) global = nullptr;
        std::string handler = C.LastSymbol->FlashName;
        std::vector<TParameter*> parameters = DeclarationOrder(prototype->Parameters);
        int n = static_cast<int>(parameters.size());
        std::string arguments;
        for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
            arguments += swf::PushRegister(static_cast<uint8_t>((*it)->Register - 1));
        arguments += swf::PushIntegerValue(n);
        std::string body;
        if (!global) {
            arguments += PushName("self");
            body = MergePushes(arguments) + Action::GetVariable;
            body += PushName(handler);
            body += Action::CallMethod;
        } else if (!global->ExternalPath.empty()) {
            body = MergePushes(arguments) + swf::GetVariableNamed(C.Pool, global->ExternalPath);
            body += PushName(handler);
            body += Action::CallMethod;
        } else {
            arguments += PushName(handler);
            body = MergePushes(arguments) + Action::CallFunction;
        }
        body += Action::Pop;
        NextToken();
        // obj.Method: the handler of another object, which the statement's end refuses.
        if (Current == Token::Dot) Error("Unexpected token", HandlerNotes(*this));
        // The event's arguments arrive in registers 1 to n; there is no this.
        std::vector<swf::FunctionParameter> wrapperParameters;
        for (TParameter* p : parameters)
            wrapperParameters.push_back({static_cast<uint8_t>(p->Register - 1), p->FlashName});
        using namespace swf::function_flag;
        std::string function =
            swf::DefineFunction2("", wrapperParameters, static_cast<uint8_t>(n + 1),
                                 SuppressThis | SuppressArguments | SuppressSuper, body);
        if (!global) {
            PushName(code, "self");
            swf::PushRegister(code, 1);
            MergePushes(code, start);
            code += Action::DefineLocal;
        }
        code += objectCode;
        PushName(code, property->FlashName);
        code += function;
        code += Action::SetMember;
        return;
    }
    code += objectCode;
    PushName(code, property->FlashName);
    PushKind(code, property->Type);
    MergePushes(code, start);
    code += Action::SetMember;
}

} // namespace velkaro
