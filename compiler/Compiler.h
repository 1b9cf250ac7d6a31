// The compiler of one source file and the program and unit driver.
//
// Its shape: a TCompiler is the parser of one file (TSource -> TParser -> TCompiler), and the
// grammar rules are its methods, each appending its code to a buffer the caller gives. State
// that spans the compilation is in the Compilation; state of the body being compiled (EXIT's
// code, the class of a method, the CASE depth, the body's code) is the compiler's Body, which a
// BodyGuard opens and restores. Branches go to labels (swf/Labels.h): no rule counts bytes. An
// error is thrown where it is found, with what its place knows of the cause; the notes about its
// word and its cause are chosen after it is caught (Notes.h), at the compile entry (Compile.h).
#pragma once

#include "compiler/Compilation.h"
#include "compiler/Lexer.h"
#include "compiler/QueryProbe.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace velkaro {

struct OperandPlaces;

// The code and static type of an expression: the code leaves exactly one value on the stack.
// The rules of the grammar append their code to the end of a buffer given by the caller (the
// body of the routine being compiled, as a rule), so a routine's code is built in one buffer;
// a rule that must lay out a piece before code compiled earlier (arguments before the object
// they are called on) takes that code out of the buffer and puts it back after. Joining Push
// actions is done in place from where the rule's code starts (swf::MergePushes(code, start)).
struct TExpression {
    std::string code;
    TSymbol* type = nullptr;
};

// An operand that can be read and written: reading is object code + read code, writing is
// object code + value + write code.
struct TInstance {
    std::string objectCode;
    TSymbol* type = nullptr;
    std::string readCode;
    std::string writeCode;
    // With run-time checks: the instance as the warnings name it, and where it is written.
    std::string name;
    TokenPlace at;
};

// The state of the body being compiled: a routine's, a method's, a constructor's, or the main
// block's (the state a compiler starts with). A BodyGuard opens a body and restores the one
// before, so no rule sets or clears any of it by hand.
struct TBody {
    std::string Exit; // what EXIT runs: the result and Return; empty where EXIT is refused
    TUserClass* Class = nullptr; // the class of a method or constructor body
    int CaseDepth = 0;           // CASE selectors on the stack, which EXIT drops
    std::string Code;            // the body's code (the main block's goes to ProgramCode)
};

// One compiler per source file: the main program's, and one for each unit it uses. The
// compilers of one compilation form a chain; each owns the next.
class TCompiler : public TParser {
  public:
    TCompiler(Compilation& compilation, std::unique_ptr<TSourceProvider> provider);
    ~TCompiler() override;

    void NextToken() override;
    virtual std::unique_ptr<TCompiler> UnitSource(const std::string& fileName);

    void Compile();
    void UnitHeader(const std::string& unitName, std::unique_ptr<TCompiler> self);
    void UnitInterface();
    void UsesClause();
    void CompileUnit(const std::string& unitName, const std::string& fileName);
    void CheckClasses();
    void CheckClass(TUserClass* cls, std::unordered_set<const TUserClass*>& checked);
    void AssembleMovie();
    void CheckMovie();
    void Save();

    std::string OutputBaseName;
    std::string ProgramName; // the program's name as written in its header
    std::string UnitName;
    std::unique_ptr<TCompiler> NextCompiler;
    std::vector<TCompiler*> Uses;      // the units this one uses, in the order named
    TSymbol* InterfaceStart = nullptr; // the global list before a unit's own declarations
    std::string GlobalSetupCode;
    std::string ProgramCode;
    std::size_t CodeHandedOver = 0; // the first bytes of ProgramCode given to the pipeline
    std::size_t SourceSize = 0;     // the length of the text, when known
    // Gives the pipeline the code written since (no later step changes it), and how long the
    // code is likely to get, by how much of the text has given how much code.
    void HandOverCode();
    std::string Movie;     // the finished movie file after assembly
    std::string MovieBody; // its body before compression, kept for the check before writing
    // Set before Compile when the movie is to be checked (swf::VerifyMovie) before it is
    // written: assembling it then checks it while its body is compressed, and leaves here what
    // the check found.
    bool VerifyingMovie = false;
    std::optional<std::vector<std::string>> MovieFaults;
    TBody Body;            // the body being compiled (the main block's between routines)
    // Which of the compilation's sources this compiler reads, as symbols record it (DeclFile).
    uint8_t FileIndex = 0;

    // The symbol is declared by the name that is the current token, or the one at a place.
    void Declared(TSymbol* symbol) { Declared(symbol, Here()); }
    void Declared(TSymbol* symbol, TokenPlace name) {
        symbol->DeclFile = FileIndex;
        symbol->DeclLine = name.Line;
        symbol->DeclColumn = static_cast<uint16_t>(std::clamp(name.Column, 0, 0xFFFF));
        if (C.Query) C.Query->Declared(*this, symbol);
    }

    // ---- types, constants and variables ----
    TSymbol* GetType();
    TSymbol* TypeAfterColon(); // : type, read in the type context
    // A new symbol named by the current token, as written and as looked up.
    template <class T> T* NewNamed() {
        T* symbol = C.New<T>();
        symbol->FlashName = RawText;
        symbol->Name = Value;
        Declared(symbol);
        return symbol;
    }
    TClass* GetClass();
    void TypeDeclaration();
    void ConstDeclaration();
    std::string VarDeclaration(TSymbol* owner, TSymbol*& list, bool inPlace);
    std::string ConstArray(TArray* array);
    void PushConst(std::string& code, TSymbol* elementType);
    std::string ArrayCreation(const TArray* array);
    TArray* ArrayOf(TSymbol* type) const; // the array type a type stands for, or none

    // ---- expressions and operators ----
    // Each appends the expression's code and answers its type.
    TSymbol* Expression(std::string& code);
    TSymbol* SimpleExpression(std::string& code);
    TSymbol* Term(std::string& code);
    void IntegerExpression(std::string& code);
    void StringExpression(std::string& code);
    TExpression Expression(); // the code on its own
    bool IsAssignable(const TExpression& e, TSymbol* type) const;
    // The operand from `start` to the end of the code, whose source starts at `from`.
    void _Not(std::string& code, std::size_t start, TSymbol* type, TokenPlace from);
    void Negate(std::string& code, std::size_t start, TSymbol* type, TokenPlace from);

    // ---- operands and built-in functions ----
    TSymbol* Expression1(std::string& code);
    void VarSuffix(std::string& code, std::size_t start, TSymbol*& type, std::string name);
    void ArrayIndex(std::string& code, TSymbol*& type);
    std::string ArrayIndex(TSymbol*& type);
    void PushString(std::string& code);
    void PushInteger(std::string& code);
    void PushDouble(std::string& code);
    void PushBoolean(std::string& code);
    void PushArray(std::string& code, TArray* array);
    std::string ArrayLiteral(TArray* array, Token close,
                             void (TCompiler::*element)(std::string&, TSymbol*),
                             bool fixOpenBounds);
    void PushKind(std::string& code, TSymbol* type);
    [[noreturn]] void NoOperand();
    [[noreturn]] void NoMembers(TSymbol* type);
    [[noreturn]] void NoArrayVariable();
    void NoMemberAfterCall(const TMethod* routine);

    // ---- instances and assignment ----
    void VariableAccess(TVariable* variable, std::string& object, std::string& read,
                        std::string& write);
    void VarInstance(TVariable* variable, TInstance& instance);
    void ParamInstance(TParameter* parameter, TInstance& instance);
    void PropertyInstance(TProperty* property, TInstance& instance);
    void Named(TInstance& instance, const TSymbol* symbol);
    void ElementOf(TInstance& instance);
    void PushVariable(std::string& code, TVariable* variable);
    void InstanceSuffix(TInstance& instance);
    [[noreturn]] void NoArray(const TInstance& instance);
    void GetInstance(TInstance& instance);
    void ResolveInstance(std::string& code, TInstance& instance);
    void AssignStatement(std::string& code, TSymbol* type);
    void SetProperty(std::string& code, const std::string& objectCode, TProperty* property);

    // ---- statements (each appends its code) ----
    void Statement(std::string& code);
    void StatementSequence(std::string& code, Token closing);
    void StatementEnd(Token closing);

    // ---- routines and methods ----
    TMethod* GetMethod(TClass* cls, bool isProcedure);
    TParameter* GetParam(TFunction* routine, TParameter* previous);
    // The definitions append their DefineFunction2 action to `code`.
    void RoutineDefinition(std::string& code, bool isProcedure);
    void DefineMethod(std::string& code);
    void DropParams(TMethod* routine);
    void InheritedCall(std::string& code, TUserClass* cls);
    void InheritedCallTo(std::string& code, TSymbol* member);
    void FunctionDefinition(std::string& code, TMethod* routine, const std::string& functionName,
                            std::string_view body);
    void LocalVariables(std::string& code, TMethod* routine);
    void ParameterList(TFunction* routine);
    void DefinitionParameters(TMethod* routine);
    std::string ExitCode(const TMethod* routine) const;

    // ---- external and user classes ----
    void ExternalFlashClass(const std::string& name, const std::string& upperName, TokenPlace at);
    TMethod* ClassConstructor(TClass* cls);
    TMethod* ClassMethod(TClass* cls);
    void ConstructorAlias(TMethod* constructor);
    void GetProperty(TClass* cls);
    TPrototype* FunctionPrototype(const std::string& name, bool isProcedure);
    void DefineUserClass(const std::string& name, const std::string& upperName, TokenPlace at);
    TMethod* AutomaticConstructor(TUserClass* cls, std::string& body);
    void DefineConstructor(std::string& code);
    [[noreturn]] void ClipConstructorFirst(TUserClass* cls);

    // ---- calls and construction ----
    void PushArguments(std::string& code, const TFunction* routine, int& count);
    void TooManyArguments(const TFunction* routine);
    [[noreturn]] void MissingArgument(const TFunction* routine, TParameter* parameter);
    void OmittedArguments(std::string& code, TParameter* parameters, int& count);
    void ArgumentList(std::string& code, const TFunction* routine, int& count);
    void CallRoutine(std::string& code, std::string_view objectCode, TMethod* routine);
    void CheckedCall(std::string& code, std::size_t start, std::string_view objectCode,
                     TMethod* routine, TokenPlace at);
    std::string RoutineObjectCode(TMethod* routine);
    // The routine a MethodName token names. The token's kind says it is a method, so the
    // symbol is not read here: in a large program it is still on its way from memory, and the
    // next token is read meanwhile.
    TMethod* NamedRoutine() const { return static_cast<TMethod*>(C.LastSymbol); }
    void ConstructClass(std::string& code, TClass* cls);
    void CallConstructor(std::string& code, TMethod* constructor);
    void NewFlashObject(std::string& code, const std::string& flashName);
    void CallUserConstructor(std::string& code, TMethod* constructor,
                             const std::string& functionName);
    void PushInstance(std::string& code);
    void PushMethod(std::string& code);
    // With an object and null on the stack: the object, or the movie's root when it is null
    // (`object` pushes the object again).
    void ObjectOrRoot(std::string& code, const std::string& object);

    // ---- run-time checks (CompileOptions::Checks) ----
    // Each appends a check to code that has just left a value on the stack (CheckRead), or an
    // object whose method `name` is called next (CheckMethod); CheckFunction stands before the
    // call of the player's global function `name`. `at` is where the source names it.
    void CheckRead(std::string& code, std::string_view name, TokenPlace at);
    void CheckMethod(std::string& code, std::string_view flashName, std::string_view name,
                     TokenPlace at);
    void CheckFunction(std::string& code, std::string_view flashName, std::string_view name,
                       TokenPlace at);
    void CheckInstance(TInstance& instance); // the read of an instance, before a member of it
    TokenPlace PreviousPlace() const { return {PreviousLine, PreviousColumn}; }

    // A string pushed through the constant pool.
    std::string PushName(std::string_view name);
    void PushName(std::string& code, std::string_view name);

  private:
    void CompilerSwitch();
    void NumericSwitch(const std::string& name);
    void AssetSwitch(const std::string& name);

    // ---- embedded assets ----
    std::string LocateAsset(const std::string& fileName) const;
    std::string AssetBytes(const std::string& fileName, std::size_t limit, const char* cannotOpen,
                           const char* tooLarge);
    int32_t NextAssetId();
    void AddExportEntry(int32_t id, const std::string& exportName);
    void AddBitmapResource(const std::string& exportName, const std::string& fileName);
    std::string ColorMap(int32_t id, const std::string& fileName);
    void AddJPEGResource(const std::string& exportName, const std::string& fileName);
    void AddSoundResource(const std::string& exportName, const std::string& fileName);
    void AddFontResource(const std::string& exportName, const std::string& fontName, int32_t size,
                         const std::string& characters);
    std::string DefineFontTag(const std::string& fontName) const;
    bool DeclarationSection(bool inUnit);
    [[noreturn]] void NoDeclaration(const std::string& message);
    [[noreturn]] void NoBody(TUserClass* cls, TMethod* method);
    TSymbol* BinaryOperator(std::string& code, const OperandPlaces& places, TSymbol* left,
                            TSymbol* right);
    TSymbol* BuiltinFunction(std::string& code, Token function);
    void Condition(std::string& code);
    void IfStatement(std::string& code);
    void ForStatement(std::string& code);
    void CaseStatement(std::string& code);
    void CaseArms(std::string& code, TSymbol* selectorType);
    void RepeatStatement(std::string& code);
    void WhileStatement(std::string& code);
    void ExitStatement(std::string& code);
    void SortStatement(std::string& code);
    void IncDecStatement(std::string& code);
    void TraceStatement(std::string& code);
    void CallStatement(std::string& code);
    void ClassStatement(std::string& code);
    void StringElementStore(std::string& code, TInstance& instance, const std::string& index);
    std::string DottedName();

    // Runs a piece of code generation; a value that an encoder cannot represent becomes a
    // compile error at the current token.
    template <class F> auto Encoded(F&& generate) {
        try {
            return generate();
        } catch (const swf::EncodeError& e) {
            Error(e.what());
        }
    }

    void MethodStatements(std::string& code);

    int depth_ = 0; // nesting of statements and expressions being compiled
    friend class NestingGuard;
    friend class BodyGuard;
    friend class ScratchCode;
    // Code buffers given back (a body's, a piece built apart), kept with their memory and lent
    // again emptied, so that a buffer is not grown from nothing each time.
    std::vector<std::string> spareCode_;
    std::string BorrowCode() {
        if (spareCode_.empty()) return std::string();
        std::string code = std::move(spareCode_.back());
        spareCode_.pop_back();
        code.clear();
        return code;
    }
    void GiveBackCode(std::string&& code) { spareCode_.push_back(std::move(code)); }
};

// A code buffer lent by the compiler for a piece built apart, given back when the lender goes.
class ScratchCode {
  public:
    explicit ScratchCode(TCompiler& compiler) : compiler_(compiler), Code(compiler.BorrowCode()) {}
    ~ScratchCode() { compiler_.GiveBackCode(std::move(Code)); }
    ScratchCode(const ScratchCode&) = delete;
    ScratchCode& operator=(const ScratchCode&) = delete;

  private:
    TCompiler& compiler_;

  public:
    std::string Code;
};

// While a routine, method or constructor body is compiled, it is the compiler's Body, and its
// code is built in Body.Code (the DefineFunction2 is written from it before the guard goes);
// when the guard goes, the body before comes back, by the END or by an error alike.
class BodyGuard {
  public:
    BodyGuard(TCompiler& compiler, std::string exit, TUserClass* cls)
        : compiler_(compiler), saved_(std::move(compiler.Body)) {
        compiler.Body = TBody{std::move(exit), cls, 0, compiler.BorrowCode()};
    }
    ~BodyGuard() {
        compiler_.GiveBackCode(std::move(compiler_.Body.Code));
        compiler_.Body = std::move(saved_);
    }
    BodyGuard(const BodyGuard&) = delete;
    BodyGuard& operator=(const BodyGuard&) = delete;

  private:
    TCompiler& compiler_;
    TBody saved_;
};

// While the argument list of a call is read, a query that watches the compilation knows the call
// and the argument (compiler/QueryProbe.h).
class ArgumentsGuard {
  public:
    ArgumentsGuard(Compilation& c, const TFunction* routine) : probe_(c.Query) {
        if (probe_) probe_->EnterCall(routine);
    }
    ~ArgumentsGuard() { Close(); }
    void Next() {
        if (probe_) probe_->NextArgument();
    }
    void Close() {
        if (probe_) probe_->LeaveCall();
        probe_ = nullptr;
    }
    ArgumentsGuard(const ArgumentsGuard&) = delete;
    ArgumentsGuard& operator=(const ArgumentsGuard&) = delete;

  private:
    QueryProbe* probe_;
};

// Bounds the nesting of expressions and statements, so that deeply nested source gives an
// error instead of exhausting the stack.
class NestingGuard {
  public:
    static constexpr int MaxNesting = 1000;
    explicit NestingGuard(TCompiler& compiler) : compiler_(compiler) {
        if (++compiler_.depth_ > MaxNesting) compiler_.Error("Nesting too deep");
    }
    ~NestingGuard() { --compiler_.depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

  private:
    TCompiler& compiler_;
};

// A compiler whose units are looked for among the editor's open tabs first.
class TIDECompiler : public TCompiler {
  public:
    using TCompiler::TCompiler;
    std::unique_ptr<TCompiler> UnitSource(const std::string& fileName) override;
};

} // namespace velkaro
