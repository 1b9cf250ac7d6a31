// The run-time checks of a movie built with CompileOptions::Checks: code that traces a warning
// with the place in the source, the first time that place reads undefined or calls what is no
// function. Each place has a flag of its own, a member of _global, so that a loop warns once.
//
// A check's branches jump over its warning, which holds no two Push actions side by side:
// joining the pushes around it (MergePushes) leaves the warning's bytes, and so the branches'
// offsets, as they are.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"
#include "swf/Labels.h"

namespace velkaro {

using swf::Action;

namespace {

constexpr std::string_view Global = "_global";

} // namespace

// The warning of one place: skipped (to `done`) once the place's flag is set; else sets it and
// traces FILE:LINE:COL: warning: TEXT.
static void Warning(TCompiler& compiler, std::string& code, swf::Label& done,
                    const std::string& text, TokenPlace at) {
    Compilation& c = compiler.C;
    const std::string flag = "$w" + std::to_string(++c.CheckPlaces);
    compiler.PushName(code, Global);
    code += Action::GetVariable;
    swf::PushInlineString(code, flag);
    code += Action::GetMember;
    done.JumpIf(code);
    compiler.PushName(code, Global);
    code += Action::GetVariable;
    std::string set;
    swf::PushInlineString(set, flag);
    swf::PushBooleanValue(set, true);
    code += swf::MergePushes(set);
    code += Action::SetMember;
    swf::PushInlineString(code, compiler.FileName() + ":" + std::to_string(at.Line) + ":" +
                                    std::to_string(at.Column) + ": warning: " + text);
    code += Action::Trace;
}

void TCompiler::CheckRead(std::string& code, std::string_view name, TokenPlace at) {
    swf::Label done;
    code += Action::PushDuplicate;
    swf::PushUndefinedValue(code);
    code += Action::StrictEquals;
    code += Action::Not;
    done.JumpIf(code);
    Warning(*this, code, done, std::string(name) + " is undefined", at);
    done.Place(code);
}

// Takes the value on top of the stack: warns unless it is a function.
static void WarnUnlessFunction(TCompiler& compiler, std::string& code, std::string_view name,
                               TokenPlace at) {
    swf::Label done;
    code += Action::TypeOf;
    compiler.PushName(code, "function");
    code += Action::StrictEquals;
    done.JumpIf(code);
    Warning(compiler, code, done, std::string(name) + " is not a method of this object", at);
    done.Place(code);
}

// With the object on the stack: is its member `flashName` a function?
void TCompiler::CheckMethod(std::string& code, std::string_view flashName, std::string_view name,
                            TokenPlace at) {
    code += Action::PushDuplicate;
    PushName(code, flashName);
    code += Action::GetMember;
    WarnUnlessFunction(*this, code, name, at);
}

void TCompiler::CheckFunction(std::string& code, std::string_view flashName, std::string_view name,
                              TokenPlace at) {
    PushName(code, flashName);
    code += Action::GetVariable;
    WarnUnlessFunction(*this, code, name, at);
}

// An instance read as the object of a member: the read, checked, joins the object code.
void TCompiler::CheckInstance(TInstance& instance) {
    if (!C.Checks || instance.name.empty()) return;
    instance.objectCode += instance.readCode;
    instance.readCode.clear();
    CheckRead(instance.objectCode, instance.name, instance.at);
}

} // namespace velkaro
