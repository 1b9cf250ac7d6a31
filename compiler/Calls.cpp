// Calls: argument lists, calls of global routines and of methods, object arguments and
// routine references.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"
#include "swf/Labels.h"

#include <algorithm>
#include <array>

namespace velkaro {

using swf::Action;
using swf::MergePushes;

namespace {

bool AllDefaults(const TParameter* parameters) {
    for (const TParameter* p = parameters; p; p = p->NextParameter)
        if (p->DefaultCode.empty()) return false;
    return true;
}

// The parameters of a list (newest first) in declaration order; short lists need no heap.
class InDeclarationOrder {
  public:
    explicit InDeclarationOrder(TParameter* list) {
        for (TParameter* p = list; p; p = p->NextParameter)
            ++size_;
        if (size_ > few_.size()) many_.resize(size_);
        std::size_t i = size_;
        for (TParameter* p = list; p; p = p->NextParameter)
            data()[--i] = p;
    }
    TParameter** begin() { return data(); }
    TParameter** end() { return data() + size_; }

  private:
    TParameter** data() { return size_ > few_.size() ? many_.data() : few_.data(); }
    std::size_t size_ = 0;
    std::array<TParameter*, 8> few_{};
    std::vector<TParameter*> many_;
};

bool LeftOut(const TParameter* p) {
    return p->DefaultCode.size() == 1 && p->DefaultCode[0] == '\0';
}

// The parameter of declaration order `index`.
TParameter* ParameterAt(const TFunction* routine, size_t index) {
    std::size_t count = 0;
    for (const TParameter* p = routine->Parameters; p; p = p->NextParameter)
        ++count;
    TParameter* p = routine->Parameters;
    for (std::size_t i = count - 1; i > index; --i)
        p = p->NextParameter;
    return p;
}

// The routine's argument types, taken from its parameter list when the list is new to it.
const TFunction::TArgumentTypes& ArgumentTypesOf(const TFunction* routine) {
    TFunction::TArgumentTypes& types = routine->ArgumentTypes;
    if (types.From == routine->Parameters && (types.Taken || types.From)) return types;
    types = {};
    types.From = routine->Parameters;
    size_t count = 0;
    for (const TParameter* p = routine->Parameters; p; p = p->NextParameter) {
        if (++count > TFunction::TArgumentTypes::Most || !p->DefaultCode.empty()) return types;
    }
    types.Count = static_cast<uint8_t>(count);
    for (const TParameter* p = routine->Parameters; p; p = p->NextParameter)
        types.Types[--count] = p->Type;
    types.Taken = true;
    return types;
}

} // namespace

// The arguments up to ')', pushed last first; a parameter left out takes its default. Each
// argument is compiled at the end of the code and then moved in front of those before it.
void TCompiler::PushArguments(std::string& code, const TFunction* routine, int& count) {
    const std::size_t start = code.size();
    // A short list without defaults goes by the types the routine keeps; the same steps as the
    // loop below.
    if (const TFunction::TArgumentTypes& types = ArgumentTypesOf(routine); types.Taken) {
        for (size_t i = 0; i < types.Count; ++i) {
            if (i != 0 && Current != Token::RParen) {
                if (C.Query) C.Query->NextArgument();
                DropToken(Token::Comma);
            }
            if (Current == Token::RParen) MissingArgument(routine, ParameterAt(routine, i));
            const std::size_t argument = code.size();
            PushKind(code, types.Types[i]);
            std::rotate(code.begin() + static_cast<std::ptrdiff_t>(start),
                        code.begin() + static_cast<std::ptrdiff_t>(argument), code.end());
            ++count;
        }
        return TooManyArguments(routine);
    }
    bool first = true;
    for (TParameter* p : InDeclarationOrder(routine->Parameters)) {
        if (!first && Current != Token::RParen) {
            if (C.Query) C.Query->NextArgument();
            DropToken(Token::Comma);
        }
        first = false;
        const std::size_t argument = code.size();
        if (Current == Token::RParen && !p->DefaultCode.empty()) {
            if (LeftOut(p)) continue;
            code += p->DefaultCode;
        } else if (Current == Token::RParen) {
            MissingArgument(routine, p);
        } else {
            PushKind(code, p->Type);
        }
        std::rotate(code.begin() + static_cast<std::ptrdiff_t>(start),
                    code.begin() + static_cast<std::ptrdiff_t>(argument), code.end());
        ++count;
    }
    TooManyArguments(routine);
}

// One argument more than the parameters: the error the closing parenthesis would give.
void TCompiler::TooManyArguments(const TFunction* routine) {
    if (Current == Token::Comma || (!routine->Parameters && Current != Token::RParen))
        Error("Unexpected token", ArgumentNotes(*this, routine, nullptr));
}

// An argument left out: the error its value gives at ')', with the parameter list.
void TCompiler::MissingArgument(const TFunction* routine, TParameter* parameter) {
    try {
        std::string ignored;
        PushKind(ignored, parameter->Type);
    } catch (CompilerException& e) {
        e.Notes = ArgumentNotes(*this, routine, parameter);
        e.Word.reset();
        throw;
    }
    Error("Unexpected token )", ArgumentNotes(*this, routine, parameter));
}

// A routine named without parentheses gets no arguments, unless every parameter has a
// default: then it is called with the defaults, as if written with an empty list.
void TCompiler::OmittedArguments(std::string& code, TParameter* parameters, int& count) {
    for (TParameter* p = parameters; p; p = p->NextParameter)
        if (p->DefaultCode.empty()) return;
    for (TParameter* p = parameters; p; p = p->NextParameter) {
        if (LeftOut(p)) continue;
        code += p->DefaultCode; // the list is newest first: the last argument is pushed first
        ++count;
    }
}

// ( arguments ) when a parenthesis follows, else the defaults of a list left out.
void TCompiler::ArgumentList(std::string& code, const TFunction* routine, int& count) {
    if (Current != Token::LParen) return OmittedArguments(code, routine->Parameters, count);
    ArgumentsGuard arguments(C, routine);
    NextToken();
    PushArguments(code, routine, count);
    arguments.Close();
    DropToken(Token::RParen);
}

// [ ( arguments ) ] and the call: CallMethod on the object, or CallFunction without one.
void TCompiler::CallRoutine(std::string& code, std::string_view objectCode, TMethod* routine) {
    int count = 0;
    const std::size_t start = code.size();
    const TokenPlace at = PreviousPlace(); // the routine's name
    ArgumentList(code, routine, count);
    swf::PushIntegerValue(code, count);
    code += objectCode;
    if (C.Checks && (!objectCode.empty() || routine->External))
        return CheckedCall(code, start, objectCode, routine, at);
    PushName(code, routine->FlashName);
    MergePushes(code, start);
    code += objectCode.empty() ? Action::CallFunction : Action::CallMethod;
}

// The same with a run-time check that the object's member, or the player's global function, is
// a function: the check comes between the object and the call.
void TCompiler::CheckedCall(std::string& code, std::size_t start, std::string_view objectCode,
                            TMethod* routine, TokenPlace at) {
    MergePushes(code, start);
    if (objectCode.empty())
        CheckFunction(code, routine->FlashName, DisplayName(routine), at);
    else
        CheckMethod(code, routine->FlashName, DisplayName(routine), at);
    PushName(code, routine->FlashName);
    code += objectCode.empty() ? Action::CallFunction : Action::CallMethod;
}

// What a routine named without an object is called on: the object its external path names,
// the current object for a method, nothing for a global routine.
std::string TCompiler::RoutineObjectCode(TMethod* routine) {
    std::string code;
    if (!routine->ExternalPath.empty())
        swf::GetVariableNamed(code, C.Pool, routine->ExternalPath);
    else if (routine->OwnerClass)
        swf::PushRegister(code, 1);
    return code;
}

// . Constructor [( arguments )]: the class's own constructor or the nearest inherited one.
void TCompiler::ConstructClass(std::string& code, TClass* cls) {
    DropToken(Token::Dot);
    if (C.Query) C.Query->MembersWanted(*this, cls, MemberChoice::Constructor);
    TClass* holder = cls;
    while (holder && !holder->Constructor)
        holder = holder->Parent;
    if (!holder) Error("Constructor not found");
    TMethod* constructor = holder->Constructor;
    DropIdent(constructor->Name);
    if (Is<TUserClass>(holder))
        return CallUserConstructor(code, constructor,
                                   holder->FlashName + "$" + constructor->DeclaredName);
    CallConstructor(code, constructor);
}

// A constructor of a user class is a function that answers the new object.
void TCompiler::CallUserConstructor(std::string& code, TMethod* constructor,
                                    const std::string& functionName) {
    if (!constructor->ExternalPath.empty()) {
        const std::string object = swf::GetVariableNamed(C.Pool, constructor->ExternalPath);
        return CallRoutine(code, object, constructor);
    }
    int count = 0;
    const std::size_t start = code.size();
    ArgumentList(code, constructor, count);
    swf::PushIntegerValue(code, count);
    PushName(code, functionName);
    MergePushes(code, start);
    code += Action::CallFunction;
}

// A constructor of an external class: NewObject of the Flash class, or, for an alias, the
// alias method called on the parent object (the movie's root when the parent is null).
void TCompiler::CallConstructor(std::string& code, TMethod* constructor) {
    int count = 0;
    TClass* cls = constructor->OwnerClass;
    const std::size_t start = code.size();
    if (!constructor->AliasName.empty()) {
        ArgumentsGuard arguments(C, constructor);
        DropToken(Token::LParen);
        std::string parent;
        if (SkipToken(Token::NIL)) {
            parent = PushName("_root") + Action::GetVariable;
        } else if (SkipToken(Token::SELF)) {
            parent = swf::PushRegister(1);
        } else {
            std::string p;
            PushInstance(p);
            MergePushes(p, 0);
            parent = p;
            swf::PushNullValue(parent);
            ObjectOrRoot(parent, p);
        }
        if (Current == Token::Comma) {
            arguments.Next();
            NextToken();
            PushArguments(code, constructor, count);
        } else if (constructor->Parameters) {
            Error("Parameter expected",
                  ArgumentNotes(*this, constructor, DeclarationOrder(constructor->Parameters)[0]));
        }
        arguments.Close();
        DropToken(Token::RParen);
        swf::PushIntegerValue(code, count);
        code += parent;
        PushName(code, constructor->AliasName);
        MergePushes(code, start);
        code += Action::CallMethod;
        return;
    }
    if (Current != Token::LParen && !AllDefaults(constructor->Parameters))
        WordError("Parameter expected");
    ArgumentList(code, constructor, count);
    swf::PushIntegerValue(code, count);
    if (Is<TUserClass>(cls)) {
        PushName(code, cls->FlashName + "$" + constructor->DeclaredName);
        MergePushes(code, start);
        code += Action::CallFunction;
        return;
    }
    NewFlashObject(code, cls->FlashName);
    MergePushes(code, start);
}

// The construction of a Flash class object whose arguments and count are on the stack. A class
// inside a package (flash.geom.Point) is no variable of its own: the package object is found by
// GetVariable of the path before the last name joined with ':' (flash:geom), and NewMethod calls
// its member of the last name as a constructor. Other classes are made by NewObject of the name.
void TCompiler::NewFlashObject(std::string& code, const std::string& flashName) {
    auto dot = flashName.find_last_of('.');
    if (dot == std::string::npos) {
        PushName(code, flashName);
        code += Action::NewObject;
        return;
    }
    std::string path = flashName.substr(0, dot);
    std::replace(path.begin(), path.end(), '.', ':');
    PushName(code, path);
    code += Action::GetVariable;
    PushName(code, flashName.substr(dot + 1));
    code += Action::NewMethod;
}

void TCompiler::ObjectOrRoot(std::string& code, const std::string& object) {
    code += Action::Equals2;
    swf::Label isNull;
    isNull.JumpIf(code);
    code += object;
    swf::Label done;
    done.Jump(code);
    isNull.Place(code);
    PushName(code, "_root");
    code += Action::GetVariable;
    done.Place(code);
}

// An object argument: NIL, SELF, or an instance with field selections.
void TCompiler::PushInstance(std::string& code) {
    if (SkipToken(Token::NIL)) return swf::PushNullValue(code);
    if (SkipToken(Token::SELF)) return swf::PushRegister(code, 1);
    TInstance instance;
    GetInstance(instance);
    while (SkipToken(Token::Dot)) {
        auto* cls = As<TClass>(instance.type);
        if (!cls) NoMembers(instance.type);
        CheckInstance(instance);
        TSymbol* member = SkipMember(cls);
        auto* field = As<TVariable>(member);
        if (!field) {
            ErrorCause cause = CauseOf(CauseKind::ObjectArgument);
            cause.Name = DisplayName(member);
            cause.Owner = DisplayName(cls);
            cause.Member = Is<TMethod>(member);
            Fault(std::string("Unexpected ") + SymbolClassName(member), cause);
        }
        instance.objectCode += instance.readCode;
        PushName(instance.objectCode, field->FlashName);
        instance.type = field->Type;
        instance.readCode = ActionCode(Action::GetMember);
        instance.writeCode = ActionCode(Action::SetMember);
        if (C.Checks) {
            instance.name = DisplayName(field);
            instance.at = PreviousPlace();
        }
    }
    code += instance.objectCode;
    code += instance.readCode;
    if (C.Checks && !instance.name.empty()) CheckRead(code, instance.name, instance.at);
}

// A reference to a routine of the current object.
void TCompiler::PushMethod(std::string& code) {
    if (Current != Token::MethodName) WordError("Method expected");
    const std::size_t start = code.size();
    swf::PushRegister(code, 1);
    PushName(code, C.LastSymbol->FlashName);
    MergePushes(code, start);
    code += Action::GetMember;
    NextToken();
}

} // namespace velkaro
