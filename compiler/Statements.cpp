// Statements: control flow is laid out by concatenating the code of the parts, with branch
// offsets computed from the lengths of the pieces already generated.
#include "compiler/Compiler.h"

namespace velkaro {

using swf::Action;
using swf::MergePushes;

namespace {

int Length(const std::string& code) {
    return static_cast<int>(code.size());
}

} // namespace

std::string TCompiler::Statement() {
    NestingGuard guard(*this);
    switch (Current) {
    case Token::BEGIN:
        NextToken();
        SkipToken(Token::Semicolon);
        return StatementSequence(Token::END);
    case Token::IF: return IfStatement();
    case Token::FOR: return ForStatement();
    case Token::CASE: return CaseStatement();
    case Token::REPEAT: return RepeatStatement();
    case Token::WHILE: return WhileStatement();
    case Token::EXIT: return ExitStatement();
    case Token::SORT: return SortStatement();
    case Token::INC:
    case Token::DEC: return IncDecStatement();
    case Token::TRACE: return TraceStatement();
    case Token::VariableName: {
        auto* variable = As<TVariable>(C.LastSymbol);
        NextToken();
        TInstance instance;
        VarInstance(variable, instance);
        return ResolveInstance(instance);
    }
    case Token::PropertyName: {
        auto* property = As<TProperty>(C.LastSymbol);
        NextToken();
        TInstance instance;
        PropertyInstance(property, instance);
        return ResolveInstance(instance);
    }
    case Token::ParameterName: {
        TInstance instance;
        ParamInstance(As<TParameter>(C.LastSymbol), instance);
        NextToken();
        return ResolveInstance(instance);
    }
    case Token::MethodName: return CallStatement();
    case Token::ClassName: return ClassStatement();
    case Token::Semicolon: return std::string();
    case Token::TypeName:
        Error(std::string("Unexpected symbol ") + SymbolClassName(C.LastSymbol) + " ");
    default: Error("Unexpected token " + RawText);
    }
}

// statements separated by ';' up to the closing keyword, which is consumed
std::string TCompiler::StatementSequence(Token closing) {
    std::string code;
    while (!SkipToken(closing)) {
        code += Statement();
        if (Current != closing) DropToken(Token::Semicolon);
    }
    return code;
}

// IF expression THEN statement [ELSE statement]
std::string TCompiler::IfStatement() {
    NextToken();
    TExpression condition = Expression();
    if (condition.type != C.BooleanType) Error("Boolean expected");
    DropToken(Token::THEN);
    std::string then = Statement();
    std::string otherwise;
    if (SkipToken(Token::ELSE)) {
        otherwise = Statement();
        then += swf::Jump(Length(otherwise));
    }
    return condition.code + Action::Not + swf::JumpIf(Length(then)) + then + otherwise;
}

// FOR variable := expression (TO | DOWNTO) expression DO statement
std::string TCompiler::ForStatement() {
    NextToken();
    if (Current != Token::VariableName) Error("Unexpected token");
    auto* variable = As<TVariable>(C.LastSymbol);
    NextToken();
    if (variable->Type != C.IntegerType) Error("Integer variable expected");
    TInstance counter;
    VarInstance(variable, counter);
    DropToken(Token::Assign);
    std::string init = MergePushes(counter.objectCode + PushInteger() + counter.writeCode);
    std::string read = counter.objectCode + counter.readCode;
    bool up = SkipToken(Token::TO);
    if (!up) DropToken(Token::DOWNTO);
    std::string condition =
        MergePushes(PushInteger() + read) + (up ? Action::Less2 : Action::Greater);
    std::string step = MergePushes(counter.objectCode + read) +
                       (up ? Action::Increment : Action::Decrement) + counter.writeCode;
    DropToken(Token::DO);
    std::string body = Statement();
    std::string loop = condition + swf::JumpIf(Length(body) + Length(step) + 5) + body + step;
    return init + loop + swf::Jump(-Length(loop) - 5);
}

// CASE expression OF { label : statement ; } [ELSE statement [;]] END
std::string TCompiler::CaseStatement() {
    NextToken();
    TExpression selector = Expression();
    DropToken(Token::OF);
    ++CaseDepth;
    std::string arms = CaseArms(selector.type);
    --CaseDepth;
    return selector.code + arms + Action::Pop;
}

// Each arm tests the selector (duplicated on the stack) and jumps past the arms after it when
// it ran. The arms are read first and laid out from the last one back.
std::string TCompiler::CaseArms(TSymbol* selectorType) {
    struct Arm {
        std::string label, statement;
    };
    std::vector<Arm> arms;
    std::string rest;
    for (;;) {
        if (SkipToken(Token::END)) break;
        if (SkipToken(Token::ELSE)) {
            rest = Statement();
            SkipToken(Token::Semicolon);
            DropToken(Token::END);
            break;
        }
        Arm arm;
        arm.label = PushKind(selectorType);
        DropToken(Token::Colon);
        arm.statement = Statement();
        DropToken(Token::Semicolon);
        arms.push_back(std::move(arm));
    }
    for (auto it = arms.rbegin(); it != arms.rend(); ++it) {
        std::string code =
            ActionCode(Action::PushDuplicate) + it->label + Action::Equals2 + Action::Not;
        if (rest.empty()) {
            code += swf::JumpIf(Length(it->statement)) + it->statement;
        } else {
            code +=
                swf::JumpIf(Length(it->statement) + 5) + it->statement + swf::Jump(Length(rest));
        }
        rest = code + rest;
    }
    return rest;
}

// REPEAT statements UNTIL expression
std::string TCompiler::RepeatStatement() {
    NextToken();
    std::string body = StatementSequence(Token::UNTIL);
    TExpression condition = Expression();
    if (condition.type != C.BooleanType) Error("Boolean expected");
    std::string loop = body + condition.code + Action::Not;
    return loop + swf::JumpIf(-Length(loop) - 5);
}

// WHILE expression DO statement
std::string TCompiler::WhileStatement() {
    NextToken();
    TExpression condition = Expression();
    if (condition.type != C.BooleanType) Error("Boolean expected");
    DropToken(Token::DO);
    std::string body = Statement();
    std::string loop = condition.code + Action::Not + swf::JumpIf(Length(body) + 5) + body;
    return loop + swf::Jump(-Length(loop) - 5);
}

// EXIT: leaves the routine, first dropping the selector of every CASE it stands in.
std::string TCompiler::ExitStatement() {
    if (ExitSequence.empty()) Error("Exit!");
    NextToken();
    return std::string(static_cast<size_t>(CaseDepth), static_cast<char>(Action::Pop)) +
           ExitSequence;
}

// SORT ( variable [, field] ): the Array's sort, or sortOn of the field's name. Numbers are
// sorted with the NUMERIC option, since the player's default order compares them as text.
std::string TCompiler::SortStatement() {
    constexpr int32_t Numeric = 16; // Array.NUMERIC
    NextToken();
    DropToken(Token::LParen);
    auto* variable = Current == Token::VariableName ? As<TVariable>(C.LastSymbol) : nullptr;
    auto* array = variable ? As<TArray>(variable->Type) : nullptr;
    if (!array) Error("Array variable expected");
    NextToken();
    std::string arguments;
    std::string method = "sort";
    if (SkipToken(Token::Comma)) {
        auto* cls = As<TClass>(array->ElementType);
        if (!cls) Error("Class expected");
        TSymbol* field = FindOwnMember(cls, Value);
        if (!field) Error("Unknown field " + RawText);
        NextToken();
        TSymbol* type = nullptr;
        if (auto member = As<TVariable>(field))
            type = member->Type;
        else if (auto property = As<TProperty>(field))
            type = property->Type;
        bool numeric = C.IsNumeric(type);
        if (numeric) arguments = swf::PushIntegerValue(Numeric);
        arguments += PushName(field->FlashName);
        arguments += swf::PushIntegerValue(numeric ? 2 : 1);
        method = "sortOn";
    } else if (C.IsNumeric(array->ElementType)) {
        arguments = swf::PushIntegerValue(Numeric) + swf::PushIntegerValue(1);
    } else {
        arguments = swf::PushIntegerValue(0);
    }
    DropToken(Token::RParen);
    std::string code = arguments + PushVariable(variable);
    code += PushName(method);
    return MergePushes(code) + Action::CallMethod + Action::Pop;
}

// INC ( instance [, amount] ) and DEC
std::string TCompiler::IncDecStatement() {
    bool inc = Current == Token::INC;
    NextToken();
    DropToken(Token::LParen);
    TInstance target;
    GetInstance(target);
    std::string code;
    std::string read = target.objectCode + target.objectCode + target.readCode;
    if (SkipToken(Token::Comma))
        code =
            MergePushes(read + IntegerExpression().code) + (inc ? Action::Add2 : Action::Subtract);
    else
        code = MergePushes(read) + (inc ? Action::Increment : Action::Decrement);
    DropToken(Token::RParen);
    return code + target.writeCode;
}

// TRACE ( string )
std::string TCompiler::TraceStatement() {
    NextToken();
    DropToken(Token::LParen);
    std::string code = StringExpressionCode() + Action::Trace;
    DropToken(Token::RParen);
    return code;
}

// A routine called as a statement; its result is dropped.
std::string TCompiler::CallStatement() {
    auto* routine = As<TMethod>(C.LastSymbol);
    NextToken();
    return CallRoutine(RoutineObjectCode(routine), routine) + Action::Pop;
}

// Class ( instance ) ... as a typecast, or Class.Constructor(...) as a construction.
std::string TCompiler::ClassStatement() {
    TClass* cls = GetClass();
    if (SkipToken(Token::LParen)) {
        TInstance instance;
        GetInstance(instance);
        if (!C.IsClassType(instance.type)) Error("Object expected");
        DropToken(Token::RParen);
        instance.type = cls;
        InstanceSuffix(instance);
        return ResolveInstance(instance);
    }
    return ConstructClass(cls) + Action::Pop;
}

} // namespace velkaro
