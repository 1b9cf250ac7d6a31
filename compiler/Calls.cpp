// Calls: argument lists, calls of global routines and of methods, object arguments and
// routine references.
#include "compiler/Compiler.h"

namespace velkaro {

using swf::Action;
using swf::MergePushes;

// The arguments up to ')', pushed last first; a parameter left out takes its default.
std::string TCompiler::PushArguments(TParameter* parameters, int& count) {
    std::vector<TParameter*> ordered; // declaration order
    for (TParameter* p = parameters; p; p = p->NextParameter)
        ordered.insert(ordered.begin(), p);
    std::string code;
    bool first = true;
    for (TParameter* p : ordered) {
        if (!first && Current != Token::RParen) DropToken(Token::Comma);
        first = false;
        if (Current == Token::RParen && !p->DefaultCode.empty()) {
            if (p->DefaultCode == std::string(1, '\0')) continue;
            code = p->DefaultCode + code;
        } else {
            code = PushKind(p->Type) + code;
        }
        ++count;
    }
    return code;
}

// [ ( arguments ) ] and the call: CallMethod on the object, or CallFunction without one.
std::string TCompiler::CallRoutine(const std::string& objectCode, TMethod* routine) {
    int count = 0;
    std::string arguments;
    if (SkipToken(Token::LParen)) {
        arguments = PushArguments(routine->Parameters, count);
        DropToken(Token::RParen);
    }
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

std::string TCompiler::ConstructClass(TClass*) {
    Error("Object construction is not supported yet");
}

// An object argument: NIL, SELF, or an instance with field selections.
std::string TCompiler::PushInstance() {
    if (SkipToken(Token::NIL)) return std::string("\x96\x01\x00\x02", 4);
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
