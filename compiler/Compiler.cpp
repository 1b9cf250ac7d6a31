#include "compiler/Compiler.h"

#include "compiler/Files.h"
#include "compiler/Notes.h"
#include "swf/Actions.h"
#include "swf/Dump.h"
#include "swf/Movie.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unordered_set>

namespace velkaro {

namespace fs = std::filesystem;

TCompiler::TCompiler(Compilation& compilation, std::unique_ptr<TSourceProvider> provider)
    : TParser(compilation, std::move(provider)) {
    FileIndex = static_cast<uint8_t>(std::min<size_t>(C.SourceFiles.size() + 1, 255));
    C.SourceFiles.push_back(FileName());
}

// The chain is freed iteratively so that a long chain of units needs no deep recursion.
TCompiler::~TCompiler() {
    std::unique_ptr<TCompiler> next = std::move(NextCompiler);
    while (next)
        next = std::move(next->NextCompiler);
}

// Reads the next token and carries out the compiler directives met on the way.
void TCompiler::NextToken() {
    TParser::NextToken();
    while (Current == Token::Directive) {
        CompilerSwitch();
        TParser::NextToken();
    }
}

std::unique_ptr<TCompiler> TCompiler::UnitSource(const std::string&) {
    return nullptr;
}

// A unit open in the editor: asked for by the name in the uses clause, then by each path the
// unit would have on disk.
std::unique_ptr<TCompiler> TIDECompiler::UnitSource(const std::string& fileName) {
    if (!C.Sources) return nullptr;
    std::vector<std::string> names{fileName};
    for (auto& path : C.UnitPaths(fileName))
        names.push_back(path);
    for (const auto& name : names)
        if (auto provider = C.Sources->FindSource(name))
            return std::make_unique<TIDECompiler>(C, std::move(provider));
    return nullptr;
}

static std::string WithoutExtension(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName;
    return fileName.substr(0, dot);
}

// program Name; [uses ...;] declarations begin statements end.
// or, for checking a unit on its own: unit Name; interface ... implementation
void TCompiler::Compile() {
    if (C.MainCompiler) Error("Sources not null");
    GlobalSetupCode.clear();
    Context = Context::Header;
    NextToken();
    if (SkipToken(Token::UNIT)) {
        UnitName = GetIdent();
        DropToken(Token::Semicolon);
        C.FirstCompiler = C.LastCompiler = this;
        UnitInterface();
        throw UnitChecked(TokenLine, TokenColumn, FileName());
    }
    DropToken(Token::PROGRAM);
    OutputBaseName = WithoutExtension(FileName());
    ProgramName = RawText;
    UnitName = GetIdent();
    C.FirstCompiler = C.MainCompiler = C.LastCompiler = this;
    DropToken(Token::Semicolon);
    if (SkipToken(Token::USES)) UsesClause();

    ProgramCode.clear();
    if (C.Deflate) C.Deflate->Append(C.UnitCode); // the units are compiled: their code is done
    while (Current != Token::BEGIN) {
        if (!DeclarationSection(false)) NoDeclaration("Unexpected token");
        HandOverCode();
    }
    ProgramCode += GlobalSetupCode;
    CheckClasses();

    Context = Context::Statements;
    {
        BlockGuard block(*this);
        NextToken();
        while (!SkipToken(Token::END)) {
            Encoded([&] { Statement(ProgramCode); });
            HandOverCode();
            StatementEnd(Token::END);
        }
    }
    if (Current != Token::Dot) Fault(". expected", CauseOf(CauseKind::ExpectedWord));
    if (C.CheckOnly)
        CheckMovie();
    else
        AssembleMovie();
}

// One declaration section of a program or of a unit's interface; false when the current
// token starts none. The code the section produces goes to the program code.
bool TCompiler::DeclarationSection(bool inUnit) {
    switch (Current) {
    case Token::VAR:
        NextToken();
        do {
            ProgramCode += Encoded([&] { return VarDeclaration(nullptr, C.Symbols, true); });
            DropToken(Token::Semicolon);
            if (!inUnit && Current == Token::ClassName) Current = Token::Identifier;
        } while (Current == Token::Identifier);
        return true;
    case Token::TYPE:
        NextToken();
        while (Current == Token::Identifier)
            Encoded([&] { TypeDeclaration(); });
        return true;
    case Token::CONST:
        NextToken();
        while (Current == Token::Identifier)
            Encoded([&] { ConstDeclaration(); });
        return true;
    case Token::PROCEDURE:
    case Token::FUNCTION: {
        bool isProcedure = Current == Token::PROCEDURE;
        NextToken();
        Encoded([&] {
            if (Current == Token::ClassName)
                DefineMethod(ProgramCode);
            else
                RoutineDefinition(ProgramCode, isProcedure);
        });
        return true;
    }
    case Token::CONSTRUCTOR:
        if (inUnit) return false;
        Encoded([&] { DefineConstructor(ProgramCode); });
        return true;
    default: return false;
    }
}

// No declaration starts with the current token. A name declared already (by a unit, say) ends
// the section it would declare: the cause says where it is declared.
void TCompiler::NoDeclaration(const std::string& message) {
    ErrorCause cause;
    if (IsWordToken(Current) && Current != Token::Identifier && C.LastSymbol) {
        cause.Kind = CauseKind::Redeclared;
        cause.Name = RawText;
        const TSymbol* s = C.LastSymbol;
        if (s->DeclFile == FileIndex)
            cause.Owner = "at line " + std::to_string(s->DeclLine);
        else if (s->DeclFile > 0 && s->DeclFile < 255 && s->DeclFile <= C.SourceFiles.size())
            cause.Owner = "in " + fs::path(C.SourceFiles[s->DeclFile - 1]).filename().string();
    }
    Fault(message, cause);
}

// uses A, B in 'path/B.pas', C;
void TCompiler::UsesClause() {
    do {
        std::string unitName = Value;
        std::string fileName = RawText + ".pas";
        GetIdent();
        if (C.MainCompiler == this && SkipToken(Token::IN)) {
            fileName = Value;
            DropToken(Token::String);
        }
        CompileUnit(unitName, fileName);
    } while (SkipToken(Token::Comma));
    DropToken(Token::Semicolon);
}

static bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A unit is compiled at most once per compilation: one found on the chain is reused, which
// also ends circular uses.
void TCompiler::CompileUnit(const std::string& unitName, const std::string& fileName) {
    for (TCompiler* used : Uses)
        if (used->UnitName == unitName) Error("What happens here?");
    TCompiler* unit = nullptr;
    for (TCompiler* c = C.FirstCompiler; c; c = c->NextCompiler.get())
        if (c->UnitName == unitName) {
            if (c == C.MainCompiler) Error("Can't use main program");
            unit = c;
            break;
        }
    if (!unit) {
        std::unique_ptr<TCompiler> compiler = UnitSource(fileName);
        if (!compiler)
            for (const auto& path : C.UnitPaths(fileName))
                if (IsFile(path)) {
                    compiler =
                        std::make_unique<TCompiler>(C, std::make_unique<TFileProvider>(path));
                    break;
                }
        if (!compiler) {
            std::string lookedIn;
            for (const auto& path : C.UnitPaths(fileName))
                lookedIn += (lookedIn.empty() ? "" : ", ") + path;
            Error("Unit not found " + fileName + ". File and unit names are case sensitive!",
                  {NoteAt(*this, NoteKind::UnitLookedIn, {lookedIn})});
        }
        unit = compiler.get();
        unit->UnitHeader(unitName, std::move(compiler));
    }
    Uses.push_back(unit);
}

// unit Name; interface ...   (self is this compiler, handed to the chain)
void TCompiler::UnitHeader(const std::string& unitName, std::unique_ptr<TCompiler> self) {
    C.LastCompiler->NextCompiler = std::move(self);
    C.LastCompiler = this;
    UnitName = unitName;
    Context = Context::Header;
    NextToken();
    DropToken(Token::UNIT);
    DropIdent(unitName);
    DropToken(Token::Semicolon);
    UnitInterface();
    C.UnitCode += ProgramCode;
    C.UnitCode += GlobalSetupCode;
}

// interface [uses ...;] declarations implementation   (the implementation is not read)
void TCompiler::UnitInterface() {
    DropToken(Token::INTERFACE);
    if (SkipToken(Token::USES)) UsesClause();
    InterfaceStart = C.Symbols;
    while (!SkipToken(Token::IMPLEMENTATION))
        if (!DeclarationSection(true)) NoDeclaration("Unexpected token " + RawText);
}

// Every method of a user class needs a body by the time the main block starts. Each class is
// examined once, however many classes derive from it.
void TCompiler::CheckClasses() {
    std::unordered_set<const TUserClass*> checked;
    for (TSymbol* s = C.Symbols; s; s = s->Next)
        if (auto cls = As<TUserClass>(s)) CheckClass(cls, checked);
}

// The outermost user ancestor first, then each class down to cls; without recursion, so a
// long chain of classes cannot exhaust the stack.
void TCompiler::CheckClass(TUserClass* cls, std::unordered_set<const TUserClass*>& checked) {
    std::vector<TUserClass*> chain;
    for (TUserClass* c = cls; c && !checked.count(c); c = As<TUserClass>(c->Parent))
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (TSymbol* m = (*it)->Members; m; m = m->Next)
            if (auto method = As<TMethod>(m); method && !method->Defined)
                NoBody(*it, method);
        checked.insert(*it);
    }
}

void TCompiler::HandOverCode() {
    if (!C.Deflate) return;
    C.Deflate->Append(std::string_view(ProgramCode).substr(CodeHandedOver));
    CodeHandedOver = ProgramCode.size();
    if (const std::size_t read = TextRead(); read != 0 && SourceSize != 0)
        C.Deflate->Expect(C.UnitCode.size() +
                          static_cast<std::size_t>(static_cast<double>(CodeHandedOver) *
                                                   static_cast<double>(SourceSize) /
                                                   static_cast<double>(read)));
}

// "Declaration not solved": a method of the class has no definition; the cause has the heading
// of the one it needs.
void TCompiler::NoBody(TUserClass* cls, TMethod* method) {
    ErrorCause cause = CauseOf(CauseKind::NoBody);
    std::string heading = ParameterListText(method);
    if (heading.size() > 2 && heading.compare(heading.size() - 2, 2, "()") == 0)
        heading.resize(heading.size() - 2);
    if (method->ResultType) heading += ": " + TypeName(method->ResultType);
    cause.Name = DisplayName(cls) + "." + DisplayName(method);
    cause.Owner = (method->ResultType ? "function " : "procedure ") + heading;
    Fault("Declaration not solved " + cls->FlashName + "." + method->FlashName, cause);
}

namespace {

// The check of the movie whose file starts with `header` (all that the check reads of the file
// beside the body), on up to `threads` threads (0: as many as the machine runs at once) beside
// this one, or, on one, on this thread once its result is asked for.
std::future<std::vector<std::string>> CheckLater(std::string_view header, std::string_view body,
                                                 unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    auto check = [header, body, threads] { return swf::VerifyMovie(header, body, threads); };
    if (threads > 1) {
        try {
            return std::async(std::launch::async, check);
        } catch (const std::system_error&) {
            // no thread to be had: checked after the compression
        }
    }
    return std::async(std::launch::deferred, check);
}

} // namespace

// The movie of the settings, the embedded assets and the code of the units and the program.
// The code is in the body after what the settings and assets put before it: the pipeline has
// it from there. The body is built in the program code's memory, and the file's header goes in
// front of the stream as it is written.
void TCompiler::AssembleMovie() {
    HandOverCode();
    std::size_t codeAt = 0;
    MovieBody = swf::MovieBody(C.Settings, C.DefinitionTags, C.ExportCount, C.ExportEntries, C.Pool,
                               C.UnitCode, std::move(ProgramCode), &codeAt);
    ProgramCode = std::string(); // its memory is the body's
    const std::string header = swf::MovieFile(C.Settings, MovieBody, {});
    std::future<std::vector<std::string>> faults;
    if (VerifyingMovie) faults = CheckLater(header, MovieBody, C.DeflateThreads);
    Movie = C.Deflate->Finish(MovieBody, codeAt, header);
    if (faults.valid()) MovieFaults = faults.get();
}

// What assembling the movie would refuse, found without building it: a check needs no movie.
void TCompiler::CheckMovie() {
    swf::CheckMovie(C.Settings);
}

// Writes the movie as WriteWholeFile writes any output: a failed write never leaves a truncated
// movie in place of the old one. A target that is one of the compilation's sources (the same file
// under any name) is refused: the movie would replace what the user wrote.
void TCompiler::Save() {
    std::string target = C.OutputPath.empty() ? OutputBaseName + ".swf" : C.OutputPath;
    for (const auto& source : C.SourceFiles)
        if (SameFile(source, target))
            throw GeneralError("Cannot write file " + target,
                               target == source
                                   ? "the movie would replace the source file " + source
                                   : target + " is the source file " + source +
                                         ": the movie would replace it");
    std::string why;
    if (!WriteWholeFile(target, Movie, why))
        throw GeneralError("Cannot write file " + target, target + ": " + why);
}

namespace {

// The program's code is about as long as its source text (sourceSize): reserving that much at
// the start spares copying the code, and touching the pages of the copies, as it grows. No more
// is reserved than a movie body may hold.
template <class MakeProvider>
CompileResult Run(const std::string& fileName, bool write, const CompileOptions& options,
                  std::size_t sourceSize, MakeProvider makeProvider) {
    Compilation compilation(options);
    compilation.SourcePath = FolderOf(fileName);
    auto main = std::make_unique<TIDECompiler>(compilation, makeProvider());
    main->ProgramCode.reserve(std::min(sourceSize, swf::MaxBodyBytes));
    main->VerifyingMovie = write;
    main->SourceSize = sourceSize;
    try {
        main->Compile();
    } catch (CompilerException& error) {
        // The notes step: the error is out of every scope now, and the notes about its word
        // (which may compile the units of the unit folders) are chosen here, once.
        AddNotes(error, compilation);
        throw;
    }
    if (write) {
        // A movie the verifier rejects is never written: it would fail in the player. The
        // body is checked as built: the encoder's stream is zlib's own for it, so decoding it
        // again would only repeat what the deflate tests show.
        const std::vector<std::string> faults = main->MovieFaults
                                                    ? std::move(*main->MovieFaults)
                                                    : swf::VerifyMovie(main->Movie, main->MovieBody);
        std::string().swap(main->MovieBody); // (assigning an empty string would keep its memory)
        if (!faults.empty())
            throw GeneralError("Internal error: the movie of " + fileName +
                                   " fails its check and was not written",
                               faults.front());
        main->Save();
    }
    CompileResult result;
    result.OutputFile =
        compilation.OutputPath.empty() ? main->OutputBaseName + ".swf" : compilation.OutputPath;
    result.Movie = std::move(main->Movie);
    result.ProgramName = main->ProgramName;
    return result;
}

} // namespace

CompileResult CompileMovie(const std::string& fileName, const std::vector<std::string>& lines,
                           bool write, const CompileOptions& options) {
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    return Run(fileName, write, options, size,
               [&] { return std::make_unique<TStringsProvider>(fileName, lines); });
}

CompileResult CompileText(const std::string& fileName, std::string text, bool write,
                          const CompileOptions& options) {
    const std::size_t size = text.size();
    return Run(fileName, write, options, size,
               [&] { return std::make_unique<TStringProvider>(fileName, std::move(text)); });
}

CompileResult CompileFile(const std::string& fileName, bool write, const CompileOptions& options) {
    std::error_code failed; // a file that cannot be read fails when it is opened, just after
    const std::uintmax_t size = fs::file_size(fileName, failed);
    return Run(fileName, write, options, failed ? 0 : static_cast<std::size_t>(size),
               [&] { return std::make_unique<TFileProvider>(fileName); });
}

} // namespace velkaro
