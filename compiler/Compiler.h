// The compilation entry and the program and unit driver.
#pragma once

#include "compiler/Compilation.h"
#include "compiler/Lexer.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace velkaro {

// The code and static type of an expression: the code leaves exactly one value on the stack.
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
    std::string UnitName;
    std::unique_ptr<TCompiler> NextCompiler;
    std::vector<TCompiler*> Uses;      // the units this one uses, in the order named
    TSymbol* InterfaceStart = nullptr; // the global list before a unit's own declarations
    std::string GlobalSetupCode;
    std::string ExitSequence;
    std::string ProgramCode;
    std::string Movie;     // the finished movie file after assembly
    std::string MovieBody; // its body before compression, kept for the check before writing
    TUserClass* CurrentClass = nullptr;

    // ---- types, constants and variables ----
    TSymbol* GetType();
    TClass* GetClass();
    void TypeDeclaration();
    void ConstDeclaration();
    std::string VarDeclaration(TSymbol* owner, TSymbol*& list, bool inPlace);
    std::string ConstArray(TArray* array);
    std::string PushConst(TSymbol* elementType);
    std::string ArrayCreation(const TArray* array);
    TArray* ArrayOf(TSymbol* type) const; // the array type a type stands for, or none

    // ---- expressions and operators ----
    TExpression Expression();
    TExpression SimpleExpression();
    TExpression Term();
    TExpression IntegerExpression();
    std::string IntegerExpressionCode();
    TExpression StringExpression();
    std::string StringExpressionCode();
    bool IsAssignable(const TExpression& e, TSymbol* type) const;
    void _Not(TExpression& e);
    void Negate(TExpression& e);

    // ---- operands and built-in functions ----
    TExpression Expression1();
    void VarSuffix(TExpression& e);
    std::string ArrayIndex(TSymbol*& type);
    std::string PushString();
    std::string PushInteger();
    std::string PushDouble();
    std::string PushBoolean();
    std::string PushArray(TArray* array);
    std::string ArrayLiteral(TArray* array, Token close,
                             std::string (TCompiler::*element)(TSymbol*), bool fixOpenBounds);
    std::string PushKind(TSymbol* type);

    // ---- instances and assignment ----
    void VarInstance(TVariable* variable, TInstance& instance);
    void ParamInstance(TParameter* parameter, TInstance& instance);
    void PropertyInstance(TProperty* property, TInstance& instance);
    std::string PushVariable(TVariable* variable);
    void InstanceSuffix(TInstance& instance);
    void GetInstance(TInstance& instance);
    std::string ResolveInstance(TInstance& instance);
    std::string AssignStatement(TSymbol* type);
    std::string SetProperty(const std::string& objectCode, TProperty* property);

    // ---- statements ----
    std::string Statement();
    std::string StatementSequence(Token closing);

    // ---- routines and methods ----
    TMethod* GetMethod(TClass* cls, bool isProcedure);
    TParameter* GetParam(TFunction* routine, TParameter* previous);
    std::string RoutineDefinition(bool isProcedure);
    std::string DefineMethod();
    void DropParams(TMethod* routine);
    std::string InheritedCall(TUserClass* cls);
    std::string InheritedCallTo(TSymbol* member);
    std::string FunctionDefinition(TMethod* routine, const std::string& functionName);
    std::string LocalVariables(TMethod* routine);
    void ParameterList(TFunction* routine);
    void DefinitionParameters(TMethod* routine);
    std::string ExitCode(const TMethod* routine) const;

    // ---- external and user classes ----
    void ExternalFlashClass(const std::string& name, const std::string& upperName);
    void ConstructorAlias(TMethod* constructor);
    void GetProperty(TClass* cls);
    TPrototype* FunctionPrototype(const std::string& name, bool isProcedure);
    void DefineUserClass(const std::string& name, const std::string& upperName);
    TMethod* AutomaticConstructor(TUserClass* cls);
    std::string DefineConstructor();

    // ---- calls and construction ----
    std::string PushArguments(const TFunction* routine, int& count);
    [[noreturn]] void MissingArgument(const TFunction* routine, TParameter* parameter);
    std::string OmittedArguments(TParameter* parameters, int& count);
    std::string ArgumentList(const TFunction* routine, int& count);
    std::string CallRoutine(const std::string& objectCode, TMethod* routine);
    std::string RoutineObjectCode(TMethod* routine);
    std::string ConstructClass(TClass* cls);
    std::string CallConstructor(TMethod* constructor);
    std::string NewFlashObject(const std::string& flashName);
    std::string CallUserConstructor(TMethod* constructor, const std::string& functionName);
    std::string PushInstance();
    std::string PushMethod();

    // A string pushed through the constant pool.
    std::string PushName(std::string_view name);

  private:
    void CompilerSwitch();
    void NumericSwitch(const std::string& name);
    void AssetSwitch(const std::string& name);

    // ---- embedded assets ----
    std::string LocateAsset(const std::string& fileName) const;
    int32_t NextAssetId();
    void AddExportEntry(int32_t id, const std::string& exportName);
    void AddBitmapResource(const std::string& exportName, const std::string& fileName);
    std::string ColorMap(int32_t id, const std::string& fileName);
    void AddJPEGResource(const std::string& exportName, const std::string& fileName);
    void AddFontResource(const std::string& exportName, const std::string& fontName, int32_t size,
                         const std::string& characters);
    std::string DefineFontTag(const std::string& fontName) const;
    bool DeclarationSection(bool inUnit);
    void BinaryOperator(Token op, TExpression& left, TExpression& right);
    TExpression BuiltinFunction(Token function);
    std::string IfStatement();
    std::string ForStatement();
    std::string CaseStatement();
    std::string CaseArms(TSymbol* selectorType);
    std::string RepeatStatement();
    std::string WhileStatement();
    std::string ExitStatement();
    std::string SortStatement();
    std::string IncDecStatement();
    std::string TraceStatement();
    std::string CallStatement();
    std::string ClassStatement();
    std::string StringElementStore(TInstance& instance, const std::string& index);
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

    int depth_ = 0; // nesting of statements and expressions being compiled
    friend class NestingGuard;
    friend class BodyGuard;
    int CaseDepth = 0; // CASE selectors on the stack in the routine being compiled
};

// While a routine body is compiled: its exit sequence is installed and no CASE selector is on
// the stack yet; both are restored afterwards.
class BodyGuard {
  public:
    BodyGuard(TCompiler& compiler, std::string exitSequence)
        : compiler_(compiler), savedExit_(std::move(compiler.ExitSequence)),
          savedCases_(compiler.CaseDepth) {
        compiler.ExitSequence = std::move(exitSequence);
        compiler.CaseDepth = 0;
    }
    ~BodyGuard() {
        compiler_.ExitSequence = std::move(savedExit_);
        compiler_.CaseDepth = savedCases_;
    }
    BodyGuard(const BodyGuard&) = delete;
    BodyGuard& operator=(const BodyGuard&) = delete;

  private:
    TCompiler& compiler_;
    std::string savedExit_;
    int savedCases_;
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

struct CompileResult {
    std::string Movie;      // the movie file's bytes (empty for a unit, or when only checking)
    std::string OutputFile; // where the movie is written
};

// Compiles the main file, given as the editor's lines; writes the movie when write is set.
// Raises CompilerException for compile errors and GeneralError for file failures.
CompileResult CompileMovie(const std::string& fileName, const std::vector<std::string>& lines,
                           bool write, const CompileOptions& options = {});
// The same over a text, or over the file on disk.
CompileResult CompileText(const std::string& fileName, std::string text, bool write,
                          const CompileOptions& options = {});
CompileResult CompileFile(const std::string& fileName, bool write,
                          const CompileOptions& options = {});

} // namespace velkaro
