// The compilation entry and the program and unit driver.
#pragma once

#include "compiler/Compilation.h"
#include "compiler/Lexer.h"

#include <memory>
#include <string>
#include <vector>

namespace velkaro {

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
    void CheckClass(TUserClass* cls);
    void AssembleMovie();
    void Save();

    std::string OutputBaseName;
    std::string UnitName;
    std::unique_ptr<TCompiler> NextCompiler;
    std::vector<TCompiler*> Uses; // the units this one uses, in the order named
    std::string GlobalSetupCode;
    std::string ExitSequence;
    std::string ProgramCode;
    std::string Movie; // the finished movie file after assembly
    TUserClass* CurrentClass = nullptr;

  private:
    void CompilerSwitch();
    void NumericSwitch(const std::string& name);
    bool DeclarationSection(bool inUnit);
    std::string Statement();
};

// A compiler whose units are looked for among the editor's open tabs first.
class TIDECompiler : public TCompiler {
  public:
    using TCompiler::TCompiler;
    std::unique_ptr<TCompiler> UnitSource(const std::string& fileName) override;
};

struct CompileResult {
    std::string Movie;      // the movie file's bytes (empty when the main file is a unit)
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
