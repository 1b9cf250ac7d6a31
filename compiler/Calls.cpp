// Calls: argument lists, calls of global routines and of methods, object arguments and
// routine references.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

#include <algorithm>

namespace velkaro {

using swf::Action;
using swf::MergePushes;

namespace {

bool AllDefaults(const TParameter* parameters) {
    for (const TParameter* p = parameters; p; p = p->NextParameter)
        if (p->DefaultCode.empty()) return false;
    return true;
}

} // namespace

// The arguments up to ')', pushed last first; a parameter left out takes its default.
std::string TCompiler::PushArguments(const TFunction* routine, int& count) {
    std::string code;
    bool first = true;
    for (TParameter* p : DeclarationOrder(routine->Parameters)) {
        if (!first && Current != Token::RParen) DropToken(Token::Comma);
        first = false;
        if (Current == Token::RParen && !p->DefaultCode.empty()) {
            if (p->DefaultCode == std::string(1, '\0')) continue;
            code = p->DefaultCode + code;
        } else if (Current == Token::RParen) {
            MissingArgument(routine, p);
        } else {
            code = PushKind(p->Type) + code;
        }
        ++count;
    }
    // One argument more than the parameters: the error the closing parenthesis would give.
    if (Current == Token::Comma || (!routine->Parameters && Current != Token::RParen))
        Error("Unexpected token", ArgumentNotes(*this, routine, nullptr));
    return code;
}

// An argument left out: the error its value gives at ')', with the parameter list.
void TCompiler::MissingArgument(const TFunction* routine, TParameter* parameter) {
    try {
        PushKind(parameter->Type);
    } catch (CompilerException& e) {
        e.Notes = ArgumentNotes(*this, routine, parameter);
        throw;
    }
    Error("Unexpected token )", ArgumentNotes(*this, routine, parameter));
}

// A routine named without parentheses gets no arguments, unless every parameter has a
// default: then it is called with the defaults, as if written with an empty list.
std::string TCompiler::OmittedArguments(TParameter* parameters, int& count) {
    std::string code;
    for (TParameter* p = parameters; p; p = p->NextParameter)
        if (p->DefaultCode.empty()) return std::string();
    for (TParameter* p = parameters; p; p = p->NextParameter) {
        if (p->DefaultCode == std::string(1, '\0')) continue; // left out altogether
        code += p->DefaultCode; // the list is newest first: the last argument is pushed first
        ++count;
    }
    return code;
}

// ( arguments ) when a parenthesis follows, else the defaults of a list left out.
std::string TCompiler::ArgumentList(const TFunction* routine, int& count) {
    if (!SkipToken(Token::LParen)) return OmittedArguments(routine->Parameters, count);
    std::string arguments = PushArguments(routine, count);
    DropToken(Token::RParen);
    return arguments;
}

// [ ( arguments ) ] and the call: CallMethod on the object, or CallFunction without one.
std::string TCompiler::CallRoutine(const std::string& objectCode, TMethod* routine) {
    int count = 0;
    std::string arguments = ArgumentList(routine, count);
    std::string code = arguments + swf::PushIntegerValue(count) + objectCode;
    if (!objectCode.empty())
        return MergePushes(code + PushName(routine->FlashName)) + Action::CallMethod;
    return MergePushes(code + PushName(routine->FlashName)) + Action::CallFunction;
}

// What a routine named without an object is called on: the object its external path names,
// the current object for a method, nothing for a global routine.
std::string TCompiler::RoutineObjectCode(TMethod* routine) {
    if (!routine->ExternalPath.empty())
        return PushName(routine->ExternalPath) + Action::GetVariable;
    if (routine->OwnerClass) return swf::PushRegister(1);
    return std::string();
}

// . Constructor [( arguments )]: the class's own constructor or the nearest inherited one.
std::string TCompiler::ConstructClass(TClass* cls) {
    DropToken(Token::Dot);
    TClass* holder = cls;
    while (holder && !holder->Constructor)
        holder = holder->Parent;
    if (!holder) Error("Constructor not found");
    TMethod* constructor = holder->Constructor;
    DropIdent(constructor->Name);
    if (Is<TUserClass>(holder))
        return CallUserConstructor(constructor,
                                   holder->FlashName + "$" + constructor->DeclaredName);
    return CallConstructor(constructor);
}

// A constructor of a user class is a function that answers the new object.
std::string TCompiler::CallUserConstructor(TMethod* constructor, const std::string& functionName) {
    if (!constructor->ExternalPath.empty())
        return CallRoutine(PushName(constructor->ExternalPath) + Action::GetVariable, constructor);
    int count = 0;
    std::string arguments = ArgumentList(constructor, count);
    return MergePushes(arguments + swf::PushIntegerValue(count) + PushName(functionName)) +
           Action::CallFunction;
}

// A constructor of an external class: NewObject of the Flash class, or, for an alias, the
// alias method called on the parent object (the movie's root when the parent is null).
std::string TCompiler::CallConstructor(TMethod* constructor) {
    int count = 0;
    std::string arguments;
    TClass* cls = constructor->OwnerClass;
    if (!constructor->AliasName.empty()) {
        DropToken(Token::LParen);
        std::string parent;
        if (SkipToken(Token::NIL)) {
            parent = PushName("_root") + Action::GetVariable;
        } else if (SkipToken(Token::SELF)) {
            parent = swf::PushRegister(1);
        } else {
            std::string p = MergePushes(PushInstance());
            std::string root = PushName("_root") + Action::GetVariable;
            std::string given = p + swf::Jump(static_cast<int>(root.size()));
            parent = p + swf::PushNullValue() + Action::Equals2 +
                     swf::JumpIf(static_cast<int>(given.size())) + given + root;
        }
        if (SkipToken(Token::Comma))
            arguments = PushArguments(constructor, count);
        else if (constructor->Parameters)
            Error("Parameter expected",
                  ArgumentNotes(*this, constructor, DeclarationOrder(constructor->Parameters)[0]));
        DropToken(Token::RParen);
        std::string code = arguments + swf::PushIntegerValue(count) + parent;
        code += PushName(constructor->AliasName);
        return MergePushes(code) + Action::CallMethod;
    }
    if (Current != Token::LParen && !AllDefaults(constructor->Parameters))
        Error("Parameter expected");
    arguments = ArgumentList(constructor, count);
    std::string code = arguments + swf::PushIntegerValue(count);
    if (Is<TUserClass>(cls))
        return MergePushes(code + PushName(cls->FlashName + "$" + constructor->DeclaredName)) +
               Action::CallFunction;
    code += NewFlashObject(cls->FlashName);
    return MergePushes(code);
}

// The construction of a Flash class object whose arguments and count are on the stack. A class
// inside a package (flash.geom.Point) is no variable of its own: the package object is found by
// GetVariable of the path before the last name joined with ':' (flash:geom), and NewMethod calls
// its member of the last name as a constructor. Other classes are made by NewObject of the name.
std::string TCompiler::NewFlashObject(const std::string& flashName) {
    auto dot = flashName.find_last_of('.');
    if (dot == std::string::npos) return PushName(flashName) + Action::NewObject;
    std::string path = flashName.substr(0, dot);
    std::replace(path.begin(), path.end(), '.', ':');
    std::string code = PushName(path) + Action::GetVariable;
    code += PushName(flashName.substr(dot + 1));
    return code + Action::NewMethod;
}

// An object argument: NIL, SELF, or an instance with field selections.
std::string TCompiler::PushInstance() {
    if (SkipToken(Token::NIL)) return swf::PushNullValue();
    if (SkipToken(Token::SELF)) return swf::PushRegister(1);
    TInstance instance;
    GetInstance(instance);
    while (SkipToken(Token::Dot)) {
        auto* cls = As<TClass>(instance.type);
        if (!cls) Error("Class expected");
        TSymbol* member = SkipMember(cls);
        auto* field = As<TVariable>(member);
        if (!field) Error(std::string("Unexpected ") + SymbolClassName(member));
        instance.objectCode += instance.readCode + PushName(field->FlashName);
        instance.type = field->Type;
        instance.readCode = ActionCode(Action::GetMember);
        instance.writeCode = ActionCode(Action::SetMember);
    }
    return instance.objectCode + instance.readCode;
}

// A reference to a routine of the current object.
std::string TCompiler::PushMethod() {
    if (Current != Token::MethodName) Error("Method expected");
    std::string code =
        MergePushes(swf::PushRegister(1) + PushName(C.LastSymbol->FlashName)) + Action::GetMember;
    NextToken();
    return code;
}

} // namespace velkaro
