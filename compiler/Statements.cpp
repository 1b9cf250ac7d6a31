// Statements: each appends its code to the routine's buffer. Branches go to labels
// (swf/Labels.h): a loop places its label where it starts and jumps back to it, a forward branch
// goes to a label placed once the code it jumps over is there. No byte is counted here.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"
#include "swf/Labels.h"

namespace velkaro {

using swf::Action;
using swf::Label;
using swf::MergePushes;

void TCompiler::Statement(std::string& code) {
    NestingGuard guard(*this);
    switch (Current) {
    case Token::BEGIN: {
        BlockGuard block(*this);
        NextToken();
        SkipToken(Token::Semicolon);
        return StatementSequence(code, Token::END);
    }
    case Token::IF: return IfStatement(code);
    case Token::FOR: return ForStatement(code);
    case Token::CASE: return CaseStatement(code);
    case Token::REPEAT: return RepeatStatement(code);
    case Token::WHILE: return WhileStatement(code);
    case Token::EXIT: return ExitStatement(code);
    case Token::SORT: return SortStatement(code);
    case Token::INC:
    case Token::DEC: return IncDecStatement(code);
    case Token::TRACE: return TraceStatement(code);
    case Token::VariableName: {
        auto* variable = As<TVariable>(C.LastSymbol);
        NextToken();
        TInstance instance;
        VarInstance(variable, instance);
        return ResolveInstance(code, instance);
    }
    case Token::PropertyName: {
        auto* property = As<TProperty>(C.LastSymbol);
        NextToken();
        TInstance instance;
        PropertyInstance(property, instance);
        return ResolveInstance(code, instance);
    }
    case Token::ParameterName: {
        TInstance instance;
        ParamInstance(As<TParameter>(C.LastSymbol), instance);
        NextToken();
        return ResolveInstance(code, instance);
    }
    case Token::MethodName: return CallStatement(code);
    case Token::ClassName: return ClassStatement(code);
    case Token::Semicolon: return;
    case Token::TypeName: {
        ErrorCause cause = CauseOf(CauseKind::TypeStatement);
        cause.Name = RawText;
        Fault(std::string("Unexpected symbol ") + SymbolClassName(C.LastSymbol) + " ", cause);
    }
    default: Fault("Unexpected token " + RawText, CauseOf(CauseKind::StatementStart));
    }
}

// statements separated by ';' up to the closing keyword, which is consumed
void TCompiler::StatementSequence(std::string& code, Token closing) {
    while (!SkipToken(closing)) {
        Statement(code);
        StatementEnd(closing);
    }
}

// After a statement of a sequence: its ';', unless the closing keyword comes.
void TCompiler::StatementEnd(Token closing) {
    if (Current == closing || SkipToken(Token::Semicolon)) return;
    Fault("Unexpected token", CauseOf(CauseKind::Separator));
}

// IF expression THEN statement [ELSE statement]
void TCompiler::IfStatement(std::string& code) {
    NextToken();
    Condition(code);
    DropToken(Token::THEN);
    code += Action::Not;
    Label otherwise;
    otherwise.JumpIf(code);
    Statement(code);
    if (!SkipToken(Token::ELSE)) return otherwise.Place(code);
    // The ELSE statement is read before the THEN part's branches are completed, so that a THEN
    // part too long to jump over is reported after the whole statement, as any long branch is.
    ScratchCode otherwiseCode(*this);
    Statement(otherwiseCode.Code);
    Label done;
    done.Jump(code);
    otherwise.Place(code);
    code += otherwiseCode.Code;
    done.Place(code);
}

// FOR variable := expression (TO | DOWNTO) expression DO statement
void TCompiler::ForStatement(std::string& code) {
    NextToken();
    if (Current != Token::VariableName) Unexpected(Token::VariableName);
    auto* variable = As<TVariable>(C.LastSymbol);
    const TokenPlace at = Here();
    NextToken();
    if (variable->Type != C.IntegerType)
        Fault("Integer variable expected", TypeCause(C.IntegerType, variable->Type, at));
    TInstance counter;
    VarInstance(variable, counter);
    DropToken(Token::Assign);
    const std::size_t init = code.size();
    code += counter.objectCode;
    PushInteger(code);
    code += counter.writeCode;
    MergePushes(code, init);
    const std::string read = counter.objectCode + counter.readCode;
    bool up = SkipToken(Token::TO);
    if (!up) DropToken(Token::DOWNTO);
    const std::size_t test = code.size();
    Label loop;
    loop.Place(code);
    PushInteger(code);
    code += read;
    MergePushes(code, test);
    code += up ? Action::Less2 : Action::Greater;
    std::string step = MergePushes(counter.objectCode + read);
    step += up ? Action::Increment : Action::Decrement;
    step += counter.writeCode;
    DropToken(Token::DO);
    Label exit;
    exit.JumpIf(code);
    Statement(code);
    code += step;
    loop.Jump(code);
    exit.Place(code);
}

// CASE expression OF { label : statement ; } [ELSE statement [;]] END
void TCompiler::CaseStatement(std::string& code) {
    BlockGuard block(*this);
    NextToken();
    TSymbol* selectorType = Expression(code);
    DropToken(Token::OF);
    ++Body.CaseDepth;
    CaseArms(code, selectorType);
    --Body.CaseDepth;
    code += Action::Pop;
}

// Each arm tests the selector (duplicated on the stack) and, when it ran, jumps past the arms
// after it and the ELSE statement. The arms are read into buffers of their own first and then
// laid out in order, so that every long branch is reported after the whole statement.
void TCompiler::CaseArms(std::string& code, TSymbol* selectorType) {
    struct Arm {
        std::string label, statement;
    };
    std::vector<Arm> arms;
    std::string otherwise;
    for (;;) {
        if (SkipToken(Token::END)) break;
        if (SkipToken(Token::ELSE)) {
            Statement(otherwise);
            SkipToken(Token::Semicolon);
            DropToken(Token::END);
            break;
        }
        Arm arm;
        PushKind(arm.label, selectorType);
        if (!SkipToken(Token::Colon)) Fault("Unexpected token", CauseOf(CauseKind::CaseLabel));
        Statement(arm.statement);
        if (!SkipToken(Token::Semicolon)) Fault("Unexpected token", CauseOf(CauseKind::CaseArm));
        arms.push_back(std::move(arm));
    }
    Label end;
    for (std::size_t n = 0; n < arms.size(); ++n) {
        Label next;
        code += Action::PushDuplicate;
        code += arms[n].label;
        code += Action::Equals2;
        code += Action::Not;
        next.JumpIf(code);
        code += arms[n].statement;
        if (n + 1 < arms.size() || !otherwise.empty()) end.Jump(code);
        next.Place(code);
    }
    code += otherwise;
    end.Place(code);
}

// REPEAT statements UNTIL expression
void TCompiler::RepeatStatement(std::string& code) {
    Label loop;
    {
        BlockGuard block(*this);
        NextToken();
        loop.Place(code);
        StatementSequence(code, Token::UNTIL);
    }
    Condition(code);
    code += Action::Not;
    loop.JumpIf(code);
}

// WHILE expression DO statement
void TCompiler::WhileStatement(std::string& code) {
    NextToken();
    Label loop;
    loop.Place(code);
    Condition(code);
    DropToken(Token::DO);
    code += Action::Not;
    Label exit;
    exit.JumpIf(code);
    Statement(code);
    loop.Jump(code);
    exit.Place(code);
}

// The condition of IF, WHILE and REPEAT: an expression that must be a Boolean.
void TCompiler::Condition(std::string& code) {
    const TokenPlace start = Here();
    if (TSymbol* type = Expression(code); type != C.BooleanType)
        Fault("Boolean expected", TypeCause(C.BooleanType, type, start));
}

// EXIT: leaves the routine, first dropping the selector of every CASE it stands in.
void TCompiler::ExitStatement(std::string& code) {
    if (Body.Exit.empty()) Fault("Exit!", CauseOf(CauseKind::ExitOutside));
    NextToken();
    code.append(static_cast<size_t>(Body.CaseDepth), static_cast<char>(Action::Pop));
    code += Body.Exit;
}

// SORT ( variable [, field] ): the Array's sort, or sortOn of the field's name. Numbers are
// sorted with the NUMERIC option, since the player's default order compares them as text.
void TCompiler::SortStatement(std::string& code) {
    constexpr int32_t Numeric = 16; // Array.NUMERIC
    NextToken();
    DropToken(Token::LParen);
    auto* variable = Current == Token::VariableName ? As<TVariable>(C.LastSymbol) : nullptr;
    auto* array = variable ? As<TArray>(variable->Type) : nullptr;
    if (!array) WordError("Array variable expected");
    NextToken();
    std::string arguments;
    std::string method = "sort";
    if (SkipToken(Token::Comma)) {
        auto* cls = As<TClass>(array->ElementType);
        if (!cls) WordError("Class expected");
        TSymbol* field = FindOwnMember(cls, Value);
        if (!field) WordError("Unknown field " + RawText);
        NextToken();
        TSymbol* type = nullptr;
        if (auto member = As<TVariable>(field))
            type = member->Type;
        else if (auto property = As<TProperty>(field))
            type = property->Type;
        bool numeric = C.IsNumeric(type);
        if (numeric) swf::PushIntegerValue(arguments, Numeric);
        PushName(arguments, field->FlashName);
        swf::PushIntegerValue(arguments, numeric ? 2 : 1);
        method = "sortOn";
    } else if (C.IsNumeric(array->ElementType)) {
        swf::PushIntegerValue(arguments, Numeric);
        swf::PushIntegerValue(arguments, 1);
    } else {
        swf::PushIntegerValue(arguments, 0);
    }
    DropToken(Token::RParen);
    const std::size_t start = code.size();
    code += arguments;
    PushVariable(code, variable);
    PushName(code, method);
    MergePushes(code, start);
    code += Action::CallMethod;
    code += Action::Pop;
}

// INC ( instance [, amount] ) and DEC
void TCompiler::IncDecStatement(std::string& code) {
    bool inc = Current == Token::INC;
    NextToken();
    DropToken(Token::LParen);
    TInstance target;
    GetInstance(target);
    const std::size_t start = code.size();
    code += target.objectCode;
    code += target.objectCode;
    code += target.readCode;
    if (SkipToken(Token::Comma)) {
        IntegerExpression(code);
        MergePushes(code, start);
        code += inc ? Action::Add2 : Action::Subtract;
    } else {
        MergePushes(code, start);
        code += inc ? Action::Increment : Action::Decrement;
    }
    DropToken(Token::RParen);
    code += target.writeCode;
}

// TRACE ( string )
void TCompiler::TraceStatement(std::string& code) {
    NextToken();
    DropToken(Token::LParen);
    StringExpression(code);
    code += Action::Trace;
    DropToken(Token::RParen);
}

// A routine called as a statement; its result is dropped.
void TCompiler::CallStatement(std::string& code) {
    auto* routine = NamedRoutine();
    NextToken();
    const std::string object = RoutineObjectCode(routine);
    CallRoutine(code, object, routine);
    NoMemberAfterCall(routine);
    code += Action::Pop;
}

// Class ( instance ) ... as a typecast, or Class.Constructor(...) as a construction.
void TCompiler::ClassStatement(std::string& code) {
    TClass* cls = GetClass();
    if (SkipToken(Token::LParen)) {
        TInstance instance;
        const TokenPlace start = Here();
        GetInstance(instance);
        if (!C.IsClassType(instance.type))
            Fault("Object expected", TypeCause(C.ObjectType, instance.type, start));
        DropToken(Token::RParen);
        instance.type = cls;
        InstanceSuffix(instance);
        return ResolveInstance(code, instance);
    }
    ConstructClass(code, cls);
    code += Action::Pop;
}

} // namespace velkaro
