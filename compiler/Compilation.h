// The state of one compilation: the symbol lists, the scope chain, the chain of compilers,
// the movie settings, the embedded assets and the constant pool. Every compiler of the chain
// refers to the one compilation it belongs to; nothing outlives it.
#pragma once

#include "compiler/OpenSources.h"
#include "compiler/Symbols.h"
#include "swf/Actions.h"
#include "swf/DeflatePipeline.h"
#include "swf/Movie.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velkaro {

class TCompiler;
class QueryProbe;

class Compilation {
  public:
    explicit Compilation(const CompileOptions& options);
    Compilation(const Compilation&) = delete;
    Compilation& operator=(const Compilation&) = delete;

    // Creates a symbol owned by this compilation.
    template <class T> T* New() {
        auto owned = std::make_unique<T>();
        T* symbol = owned.get();
        owned_.push_back(std::move(owned));
        return symbol;
    }

    TBaseType* AddBaseType(const std::string& name);
    TBaseTypeAlias* AddAlias(const std::string& name, TSymbol* type);
    TParameter* CopyParameter(const TParameter& parameter);

    // Type predicates.
    bool IsNumeric(const TSymbol* type) const;
    bool IsDouble(const TSymbol* type) const;
    bool SameBaseType(const TSymbol* a, const TSymbol* b) const;
    bool IsClassType(const TSymbol* type) const;

    // Candidate paths of a unit file, in search order.
    std::vector<std::string> UnitPaths(const std::string& fileName) const;

    // Symbol lists and scopes.
    TSymbol* Symbols = nullptr; // global list, newest first
    TSymbol* Arrays = nullptr;  // every array type
    TScopeNode GlobalScope;
    TScopeNode* Scope = &GlobalScope;
    TSymbol* LastSymbol = nullptr;
    TSymbol* BaseMark = nullptr; // list head right after the base types
    TNameIndex SymbolIndex;      // over Symbols

    // The newest global symbol of the name: what a walk of Symbols from its head answers.
    TSymbol* FindGlobal(std::string_view name) { return SymbolIndex.Find(Symbols, name); }
    TSymbol* FindGlobal(std::string_view name, uint64_t key) {
        return SymbolIndex.Find(Symbols, name, key);
    }
    TNameHit LookupGlobal(std::string_view name, uint64_t key) {
        return SymbolIndex.Lookup(Symbols, name, key);
    }

    // The six base types.
    TBaseType* CharType = nullptr;
    TBaseType* StringType = nullptr;
    TBaseType* IntegerType = nullptr;
    TBaseType* DoubleType = nullptr;
    TBaseType* BooleanType = nullptr;
    TBaseType* ObjectType = nullptr;

    // Where units are found.
    std::string SourcePath;         // folder of the main source, with trailing '/', or empty
    std::string UnitsPath;          // the units folder beside the executable, with trailing '/'
    std::string InstalledUnitsPath; // ../share/velkaro/units/ beside the executable's folder
    std::vector<std::string> UnitFolders;
    const OpenSources* Sources = nullptr;
    std::string OutputPath;
    bool CheckOnly = false;
    bool Checks = false; // CompileOptions::Checks
    int CheckPlaces = 0; // the run-time checks made so far: each has a flag of its own
    unsigned DeflateThreads = 0;
    // Compresses the units' and the program's code as it is written, on other threads, when the
    // compilation writes a movie; the movie's body is then compressed through it.
    std::unique_ptr<swf::TDeflatePipeline> Deflate;
    // The name of every file the compilation reads (main file, units from disk or tabs, embedded
    // images); the movie is never written over one of them.
    std::vector<std::string> SourceFiles;

    // The chain of compilers.
    TCompiler* FirstCompiler = nullptr;
    TCompiler* MainCompiler = nullptr;
    TCompiler* LastCompiler = nullptr;

    // Movie settings, changed by compiler directives.
    swf::MovieSettings Settings;

    // Embedded assets.
    std::string DefinitionTags;
    std::string ExportEntries;
    int32_t ExportCount = 0;

    swf::ConstantPool Pool;

    // The notes about an unknown word look through the units of the unit folders: the names
    // each unit file declares in its interface, by the file's path, once compiled.
    std::map<std::string, std::vector<std::string>> UnitNames;

    // What a query watches for while it compiles (compiler/QueryProbe.h); none in a compile.
    QueryProbe* Query = nullptr;

    // The code of every unit's interface, each unit once, in the order their compilation
    // finished; the movie runs it before the program's own code.
    std::string UnitCode;

    // A routine's local variables are freed once its body is done (no later step reads them,
    // and in a large program they are most of the symbols): when its scope closes the routine
    // waits, and it is released when the next scope opens or closes, so that no current token
    // or LastSymbol can still name one of them. The result variable stays.
    void RoutineDone(TMethod* routine, size_t mark);
    void ReleaseDoneRoutine();
    size_t OwnedCount() const { return owned_.size(); }

  private:
    std::vector<std::unique_ptr<TSymbol>> owned_;
    TMethod* done_ = nullptr; // the routine whose locals wait to be freed
    size_t doneMark_ = 0;     // its locals are among the symbols owned from this index on
};

// Opens the lists of a class or a routine to the lookup while it lives.
class ScopeGuard {
  public:
    ScopeGuard(Compilation& c, TSymbol* owner) : c_(c), saved_(c.Scope) {
        c.ReleaseDoneRoutine();
        mark_ = c.OwnedCount();
        node_.Owner = owner;
        node_.Outer = c.Scope;
        node_.Level = c.Scope->Level + 1;
        c.Scope = &node_;
    }
    ~ScopeGuard() {
        c_.Scope = saved_;
        if (auto* routine = As<TMethod>(node_.Owner)) c_.RoutineDone(routine, mark_);
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

  private:
    Compilation& c_;
    TScopeNode* saved_;
    TScopeNode node_;
    size_t mark_ = 0; // symbols owned when the scope opened: the routine's locals come after
};

} // namespace velkaro
