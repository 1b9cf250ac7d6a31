// Class declarations: external Flash classes bound to the Player's classes, procedure types,
// user classes with their set-up code, automatic constructors and constructor definitions.
#include "compiler/Compiler.h"
#include "compiler/Notes.h"

namespace velkaro {

using swf::Action;
using swf::MergePushes;

namespace {

// Joins the class's Flash name and the constructor's declared name with "$": class TBall with
// constructor Create gives "TBall$Create". AutomaticConstructor and DefineConstructor define the
// function under this same form, so a call built from the name finds it.
std::string ConstructorFunctionName(const TMethod* constructor) {
    return constructor->OwnerClass->FlashName + "$" + constructor->DeclaredName;
}
} // namespace

// EXTERNAL CLASS [( a.b.c )] items END
void TCompiler::ExternalFlashClass(const std::string& name, const std::string& upperName,
                                   TokenPlace at) {
    ContextGuard context(*this, Context::ClassBody);
    DropToken(Token::CLASS);
    auto* cls = C.New<TClass>();
    if (SkipToken(Token::LParen)) {
        cls->FlashName = DottedName();
        DropToken(Token::RParen);
    } else {
        // Without a name in parentheses, the Player's class is taken to be spelled just as the
        // source spells this one.
        cls->FlashName = name;
    }
    cls->Name = upperName;
    cls->Spelling = name;
    Declared(cls, at);
    // The class joins the symbol list before its items are read, so that a member's type can name
    // the class itself.
    cls->Next = C.Symbols;
    C.Symbols = cls;
    while (!SkipToken(Token::END)) {
        switch (Current) {
        case Token::CONSTRUCTOR: {
            TMethod* constructor = ClassConstructor(cls);
            if (SkipToken(Token::AS)) ConstructorAlias(constructor);
            break;
        }
        case Token::PROCEDURE:
        case Token::FUNCTION: {
            TMethod* method = ClassMethod(cls);
            if (SkipToken(Token::AS)) method->FlashName = DottedName();
            break;
        }
        case Token::PROPERTY:
            NextToken();
            GetProperty(cls);
            break;
        default: WordError("Unexpected token");
        }
        // The semicolon may be left out before END, but is required between two items.
        if (Current != Token::END) DropToken(Token::Semicolon);
    }
}

// CONSTRUCTOR name [( parameters )]: the class's one constructor, which answers its object.
TMethod* TCompiler::ClassConstructor(TClass* cls) {
    if (cls->Constructor) Error("Duplicate constructor");
    NextToken();
    // Read as a procedure because the source gives a constructor no result type; the type is
    // filled in below as the class itself.
    TMethod* constructor = GetMethod(cls, true);
    cls->Constructor = constructor;
    constructor->ResultType = cls;
    return constructor;
}

// PROCEDURE name ... or FUNCTION name ...: a method of the class.
TMethod* TCompiler::ClassMethod(TClass* cls) {
    // Must be read before NextToken, which moves Current on to the method's name.
    const bool isProcedure = Current == Token::PROCEDURE;
    NextToken();
    return GetMethod(cls, isProcedure);
}

// AS parent.method: the object is made by a method of the parent argument.
void TCompiler::ConstructorAlias(TMethod* constructor) {
    // The parent is the last parameter, and the name after AS must repeat it. For Make(Title:
    // STRING; Owner: TClip) AS Owner.build, AliasParameter becomes Owner, AliasName becomes
    // "build", and Title alone stays in the list. ParameterCount is not touched here and still
    // counts Owner, which AutomaticConstructor allows for when it pushes the number of arguments.
    TParameter* parent = LastParameter(constructor);
    if (!parent) Error("Method alias need at least one parameter");
    if (!Is<TClass>(parent->Type)) Error("Method alias need a parent class parameter");
    DropIdent(parent->Name);
    DropToken(Token::Dot);
    constructor->AliasName = RawText;
    NextToken();
    // The parent takes no argument of the parameter list.
    if (constructor->Parameters == parent) {
        constructor->Parameters = nullptr;
    } else {
        for (TParameter* p = constructor->Parameters; p; p = p->NextParameter)
            if (p->NextParameter == parent) {
                // Parameters are chained through both NextParameter and Next, so both links have
                // to be cut, or a walk along the other one would still reach the parent.
                p->NextParameter = nullptr;
                p->Next = nullptr;
                break;
            }
    }
    constructor->AliasParameter = parent;
}

// PROPERTY name : Type [AS a.b.c]   or   PROPERTY [] : Type [AS ...]
void TCompiler::GetProperty(TClass* cls) {
    auto* property = C.New<TProperty>();
    property->OwnerClass = cls;
    if (SkipToken(Token::LBracket)) {
        DropToken(Token::RBracket);
        // An indexed property is known by the fixed name "[]" and has no Flash name unless AS
        // gives one.
        property->Name = "[]";
    } else {
        if (FindOwnMember(cls, Value)) Error("Duplicate ident");
        // The Flash name starts as the source spelling; an AS clause after the type replaces it.
        property->FlashName = RawText;
        property->Spelling = RawText;
        property->Name = Value;
        Declared(property);
        NextToken();
    }
    property->Next = cls->Members;
    cls->Members = property;
    property->Type = TypeAfterColon();
    if (SkipToken(Token::AS)) property->FlashName = DottedName();
}

// PROCEDURE [( parameters )] [OF OBJECT]   or   FUNCTION [( parameters )] : Type [OF OBJECT]
TPrototype* TCompiler::FunctionPrototype(const std::string& name, bool isProcedure) {
    auto* prototype = C.New<TPrototype>();
    prototype->Name = name;
    prototype->RegisterCounter = 2;
    // Linked before the parameters and the result are read, so that they can name the type being
    // declared.
    prototype->Next = C.Symbols;
    C.Symbols = prototype;
    NextToken();
    if (Current == Token::LParen) ParameterList(prototype);
    if (!isProcedure) prototype->ResultType = TypeAfterColon();
    if (SkipToken(Token::OF)) {
        DropToken(Token::OBJECT);
        prototype->OfObject = 1;
    }
    return prototype;
}

// CLASS [( Parent )] { fields | CONSTRUCTOR ... | PROCEDURE ... | FUNCTION ... } END
void TCompiler::DefineUserClass(const std::string& name, const std::string& upperName,
                                TokenPlace at) {
    ContextGuard context(*this, Context::ClassBody);
    auto* cls = C.New<TUserClass>();
    cls->FlashName = name;
    cls->Name = upperName;
    Declared(cls, at);
    cls->DeclaringCompiler = this;
    cls->Next = C.Symbols;
    C.Symbols = cls;
    DropToken(Token::CLASS);
    if (SkipToken(Token::LParen)) {
        // The class is already on the symbol list, so its own name would be found here.
        const int line = TokenLine, column = TokenColumn;
        // GetClass moves past the parent's name, so its place was saved first for the error. For a
        // class TBall declared as CLASS(TBall), Parent becomes the class itself and the first step
        // of the walk throws, before any later walk up the parents could run without end.
        cls->Parent = GetClass();
        for (TClass* c = cls->Parent; c; c = c->Parent)
            if (c == cls)
                throw CompilerException(line, column, FileName(), "Circular class inheritance");
        DropToken(Token::RParen);
    }
    while (!SkipToken(Token::END)) {
        switch (Current) {
        case Token::Identifier:
        // SetupCode grows in the order of the items and is run later, inside a constructor, when
        // the new object is in register 1.
        case Token::ClassName: cls->SetupCode += VarDeclaration(cls, cls->Members, false); break;
        case Token::CONSTRUCTOR: ClassConstructor(cls); break;
        case Token::PROCEDURE:
        case Token::FUNCTION: {
            TMethod* method = ClassMethod(cls);
            // every new object gets the method's function as a member
            std::string line = swf::PushRegister(1);
            // For method Move of class TBall this pushes register 1, "Move" and "TBall$Move".
            // GetVariable replaces the last name by the function of that name, and SetMember
            // stores it in the object as Move.
            line += PushName(method->FlashName);
            line += PushName(cls->FlashName + "$" + method->FlashName);
            cls->SetupCode += MergePushes(line) + Action::GetVariable + Action::SetMember;
            break;
        }
        default: WordError("Unexpected token");
        }
        if (Current != Token::END) DropToken(Token::Semicolon);
    }
    // A class with neither a constructor nor set-up code gets none: the searches up the parents
    // simply pass over it to the next ancestor that has one. Otherwise the function goes to the
    // global set-up code, as no definition in the source will supply it.
    if (!cls->Constructor && !cls->SetupCode.empty()) {
        std::string body;
        TMethod* constructor = AutomaticConstructor(cls, body);
        cls->Constructor = constructor;
        constructor->ResultType = cls;
        FunctionDefinition(GlobalSetupCode, constructor, constructor->FlashName, body);
    }
}

// The constructor of a class that declares none: it obtains the object from the nearest
// inherited constructor, runs the class's set-up code and returns the object (its body goes to
// `body`).
TMethod* TCompiler::AutomaticConstructor(TUserClass* cls, std::string& body) {
    // The nearest ancestor with a constructor wins, whether that is a user class or an external
    // one; its kind decides below how the object is made.
    TMethod* inherited = nullptr;
    for (TClass* c = cls->Parent; c && !inherited; c = c->Parent)
        inherited = c->Constructor;
    if (!inherited)
        cls->DeclaringCompiler->Error(
            "TObject constructor " + cls->FlashName,
            {NoteAt(*cls->DeclaringCompiler, NoteKind::NeedsConstructor, {cls->FlashName})});

    auto* constructor = C.New<TMethod>();
    constructor->OwnerClass = cls;
    constructor->Name = inherited->Name;
    constructor->DeclaredName = inherited->DeclaredName;
    constructor->FlashName = cls->FlashName + "$" + constructor->DeclaredName;
    constructor->ParameterCount = inherited->ParameterCount;
    constructor->RegisterCounter = inherited->RegisterCounter;

    // Copies of the argument-receiving parameters, each one register up.
    std::string pushes;
    TParameter* tail = nullptr;
    for (TParameter* p = inherited->Parameters; p; p = p->NextParameter) {
        TParameter* copy = C.CopyParameter(*p);
        // The registers move up with the copy, so a parameter in register 2 is received in
        // register 3. The inherited parameters themselves are left unchanged, since they still
        // belong to the ancestor's constructor.
        copy->Register = static_cast<uint8_t>(p->Register + 1);
        ++constructor->RegisterCounter;
        if (tail)
            tail->Next = tail->NextParameter = copy;
        else
            constructor->Parameters = copy;
        tail = copy;
        pushes += swf::PushRegister(copy->Register);
    }
    std::string creation;
    if (!inherited->AliasName.empty()) {
        // The count still includes the parent, which is the object of the call and no argument:
        // with three parameters, 2 is pushed. CallMethod takes the name, the object, the count and
        // then the arguments off the stack, so they are pushed the other way round.
        pushes += swf::PushIntegerValue(inherited->ParameterCount - 1);
        TParameter* parent = C.CopyParameter(*inherited->AliasParameter);
        // The parent becomes an ordinary last parameter of the new constructor, which gets no
        // AliasName. A class derived from this one therefore calls it as a plain function with the
        // full ParameterCount.
        parent->Register = 2;
        ++constructor->RegisterCounter;
        if (tail)
            tail->Next = tail->NextParameter = parent;
        else
            constructor->Parameters = parent;
        creation = MergePushes(pushes + swf::PushRegister(2) + swf::PushNullValue());
        ObjectOrRoot(creation, swf::PushRegister(2));
        PushName(creation, inherited->AliasName);
        creation += Action::CallMethod;
    } else if (!Is<TUserClass>(inherited->OwnerClass)) {
        creation = MergePushes(pushes + swf::PushIntegerValue(inherited->ParameterCount));
        NewFlashObject(creation, inherited->OwnerClass->FlashName);
    } else {
        // A user class's constructor is a plain function that makes and returns its object, so it
        // is called and not used with a "new" action.
        creation = MergePushes(pushes + swf::PushIntegerValue(inherited->ParameterCount)) +
                   PushName(ConstructorFunctionName(inherited)) + Action::CallFunction;
    }
    // Register is a uint8_t, so one past 255 would wrap to 0. The counter, raised for every copied
    // parameter, shows this before the function is defined.
    if (constructor->RegisterCounter > 255) Error("Too many registers");
    body = std::move(creation);
    // Storing leaves the value on the stack, hence the Pop. The object must be in register 1
    // before the set-up code, which reads it from there.
    swf::StoreRegister(body, 1);
    body += Action::Pop;
    body += cls->SetupCode;
    swf::PushRegister(body, 1);
    body += Action::Return;
    constructor->Next = cls->Members;
    cls->Members = constructor;
    return constructor;
}

// The constructor of a class derived from a player class whose body does not start with the
// parent's constructor: "Unexpected token", with the call it needs.
void TCompiler::ClipConstructorFirst(TUserClass* cls) {
    TMethod* made = nullptr;
    for (TClass* c = cls->Parent; c && !made; c = c->Parent)
        made = c->Constructor;
    ErrorCause cause = CauseOf(CauseKind::ClipConstructor);
    cause.Name = DisplayName(cls);
    // The constructor's name and parameters can be given only if some ancestor has one; otherwise
    // the error carries just the class.
    if (made) {
        cause.Owner = ParameterListText(made);
        cause.Detail = DisplayName(made);
    }
    Fault("Unexpected token", cause);
}

// CONSTRUCTOR Class.Name [( parameters )]; [VAR ...] BEGIN [INHERITED Name(...);] ... END;
void TCompiler::DefineConstructor(std::string& code) {
    NextToken();
    auto* cls = As<TUserClass>(GetClass());
    if (!cls) Error("Not a user defined class");
    DropToken(Token::Dot);
    TMethod* constructor = cls->Constructor;
    // The query is served before the constructor's name is checked, so it gets its members even if
    // that name turns out to be wrong.
    if (C.Query) C.Query->MembersWanted(*this, cls, MemberChoice::Constructor);
    if (!constructor) WordError("Unknown constructor");
    DropIdent(constructor->Name);
    ScopeGuard classScope(C, cls);
    ScopeGuard constructorScope(C, constructor);
    DefinitionParameters(constructor);
    DropToken(Token::Semicolon);
    constructor->FlashName = ConstructorFunctionName(constructor);
    BodyGuard guard(*this, std::string(), cls); // EXIT is refused in constructors
    std::string& body = Body.Code;
    LocalVariables(body, constructor);
    bool flashAncestor = false;
    // One external class anywhere among the ancestors is enough: the object must then come from
    // the Player's class and cannot start as an empty one.
    for (TClass* c = cls->Parent; c; c = c->Parent)
        flashAncestor = flashAncestor || !Is<TUserClass>(c);
    {
        ContextGuard context(*this, Context::Statements);
        BlockGuard block(*this);
        DropToken(Token::BEGIN);
        std::string firstCall;
        if (flashAncestor) {
            if (Current != Token::INHERITED) ClipConstructorFirst(cls);
            DropToken(Token::INHERITED);
            auto* inherited = As<TMethod>(InheritedSymbol(cls));
            // INHERITED may also name an ordinary method, which makes no object. Only a symbol
            // that is its own class's constructor is accepted.
            if (!inherited || !inherited->OwnerClass ||
                inherited->OwnerClass->Constructor != inherited)
                Error("Flash constructor need to be called first");
            CallConstructor(body, inherited);
            swf::StoreRegister(body, 1);
            body += Action::Pop;
            if (Current != Token::END) DropToken(Token::Semicolon);
        } else {
            // Among user classes, a first INHERITED of an ancestor's constructor makes the
            // object; otherwise the object starts empty and gets the set-up of every ancestor.
            bool made = false;
            // Parent is tested first, so that in a class without one the INHERITED token is not
            // consumed here.
            if (cls->Parent && SkipToken(Token::INHERITED)) {
                TSymbol* member = InheritedSymbol(cls);
                auto* inherited = As<TMethod>(member);
                if (inherited && inherited->OwnerClass &&
                    inherited->OwnerClass->Constructor == inherited) {
                    CallConstructor(body, inherited);
                    swf::StoreRegister(body, 1);
                    body += Action::Pop;
                    made = true;
                } else {
                    // No object is in register 1 yet, so the call's code is kept apart and added
                    // after the set-up code, still ahead of the other statements.
                    InheritedCallTo(firstCall, member);
                }
                if (Current != Token::END) DropToken(Token::Semicolon);
            }
            if (!made) {
                // InitObject with a count of 0 makes an object without members, which is kept in
                // register 1.
                body += swf::PushIntegerValue(0) + Action::InitObject + swf::StoreRegister(1) +
                        Action::Pop;
                std::vector<TUserClass*> ancestors;
                for (TClass* c = cls->Parent; c; c = c->Parent)
                    ancestors.push_back(As<TUserClass>(c));
                // The list runs from the parent upwards and is replayed backwards. If C derives
                // from B and B from A, the set-up runs as A, B and then C below, so a method
                // declared again in a derived class replaces the inherited one. Every entry is a
                // user class here, as flashAncestor is false.
                for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
                    body += (*it)->SetupCode;
            }
        }
        body += cls->SetupCode;
        body += firstCall;
        MethodStatements(body);
    }
    // The caller expects the object as the result, so it is returned after the last statement.
    swf::PushRegister(body, 1);
    body += Action::Return;
    DropToken(Token::Semicolon);
    FunctionDefinition(code, constructor, constructor->FlashName, body);
}

} // namespace velkaro
