/*
 * Holds what the units of one compilation share: the symbols and their ownership, the base types
 * and the folders searched for units. The constructor prepares the folders and puts the base types
 * on the symbol list, and later symbols are linked in front of them. Type tests compare pointers
 * with those base types, so each must exist once per compilation. The locals of a finished routine
 * are freed one routine late, through RoutineDone and ReleaseDoneRoutine.
 */
#include "compiler/Compilation.h"

#include "compiler/DataFolders.h"

#include <algorithm>
#include <filesystem>

namespace velkaro {

namespace fs = std::filesystem;

static std::string WithSlash(std::string folder) {
    // An empty folder stays empty, since adding a slash would turn it into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

Compilation::Compilation(const CompileOptions& options)
    : UnitFolders(options.UnitFolders), Sources(options.Sources), OutputPath(options.OutputPath),
      CheckOnly(options.CheckOnly), Checks(options.Checks), DeflateThreads(options.DeflateThreads) {
    // With CheckOnly no pipeline is made and Deflate stays null.
    if (!CheckOnly) Deflate = std::make_unique<swf::TDeflatePipeline>(DeflateThreads);
    for (auto& folder : UnitFolders)
        folder = WithSlash(folder);
    const std::vector<fs::path> units = DataFolderCandidates("units", options.ExecutablePath);
    UnitsPath = WithSlash(units[0].string());
    InstalledUnitsPath = WithSlash(units[1].string());
    CharType = AddBaseType("CHAR");
    StringType = AddBaseType("STRING");
    IntegerType = AddBaseType("INTEGER");
    DoubleType = AddBaseType("DOUBLE");
    BooleanType = AddBaseType("BOOLEAN");
    ObjectType = AddBaseType("TOBJECT");
    // Marks the head of the list once the base types are in, so that everything declared later
    // lies before it.
    BaseMark = Symbols;
}

TBaseType* Compilation::AddBaseType(const std::string& name) {
    auto* type = New<TBaseType>();
    type->Name = name;
    type->Next = Symbols;
    Symbols = type;
    return type;
}

TBaseTypeAlias* Compilation::AddAlias(const std::string& name, TSymbol* type) {
    auto* alias = New<TBaseTypeAlias>();
    alias->Name = name;
    alias->AliasedType = type;
    alias->Next = Symbols;
    Symbols = alias;
    return alias;
}

// Next and NextParameter are not copied; the caller links the copy into its own list.
TParameter* Compilation::CopyParameter(const TParameter& parameter) {
    auto* copy = New<TParameter>();
    copy->Name = parameter.Name;
    copy->FlashName = parameter.FlashName;
    copy->ConstFlag = parameter.ConstFlag;
    copy->VarFlag = parameter.VarFlag;
    copy->Type = parameter.Type;
    copy->DefaultCode = parameter.DefaultCode;
    copy->Register = parameter.Register;
    CopyPlace(*copy, parameter);
    return copy;
}

void Compilation::RoutineDone(TMethod* routine, size_t mark) {
    // Frees the previous routine's locals first, so at most one finished routine is waiting.
    ReleaseDoneRoutine();
    done_ = routine;
    doneMark_ = mark;
}

void Compilation::ReleaseDoneRoutine() {
    TMethod* routine = done_;
    if (!routine) return;
    done_ = nullptr;
    auto local = [routine](const TSymbol* s) {
        auto* variable = As<TVariable>(s);
        return variable && variable->Owner == routine && variable != routine->ResultVariable;
    };
    // Walking by the address of each link removes the first entry like any other. This must come
    // before the erase, as it reads Next from the symbols about to be freed.
    TSymbol** link = &routine->Locals;
    while (*link)
        if (local(*link))
            *link = (*link)->Next;
        else
            link = &(*link)->Next;
    // The index and LastSymbol could still point to freed variables, so both are cleared first.
    routine->LocalIndex = TNameIndex();
    if (local(LastSymbol)) LastSymbol = nullptr;
    // The mark limits the search to symbols made since then; past the end of the list, it is cut
    // to an empty range.
    const auto from =
        owned_.begin() + static_cast<std::ptrdiff_t>(std::min(doneMark_, owned_.size()));
    owned_.erase(std::remove_if(from, owned_.end(),
                                [&](const std::unique_ptr<TSymbol>& s) { return local(s.get()); }),
                 owned_.end());
}

bool Compilation::IsNumeric(const TSymbol* type) const {
    type = FinalType(type);
    return type == IntegerType || type == DoubleType;
}

bool Compilation::IsDouble(const TSymbol* type) const {
    return FinalType(type) == DoubleType;
}

// Both must be base types or aliases (one alias level is followed); then the same base type,
// or both numeric.
bool Compilation::SameBaseType(const TSymbol* a, const TSymbol* b) const {
    auto base = [](const TSymbol* t) -> const TSymbol* {
        if (auto alias = As<TBaseTypeAlias>(t)) t = alias->AliasedType;
        return Is<TBaseType>(t) ? t : nullptr;
    };
    a = base(a);
    b = base(b);
    // Tested before the comparison, or two types that are no base types would both be null and
    // count as equal.
    if (!a || !b) return false;
    if (a == b) return true;
    auto numeric = [&](const TSymbol* t) { return t == IntegerType || t == DoubleType; };
    return numeric(a) && numeric(b);
}

bool Compilation::IsClassType(const TSymbol* type) const {
    // TOBJECT is a base type and no TClass, so it is tested separately.
    return type == ObjectType || Is<TClass>(type);
}

// Beside the main source, each --units folder, beside the executable, the installed tree.
// An absolute name (from IN 'path') is taken as it is.
std::vector<std::string> Compilation::UnitPaths(const std::string& fileName) const {
    if (!fileName.empty() && fileName[0] == '/') return {fileName};
    // The order is the search order: with two unit folders, a plain name gives five paths. Names
    // are appended directly, so each folder must already end in a slash.
    std::vector<std::string> paths{SourcePath + fileName};
    for (const auto& folder : UnitFolders)
        paths.push_back(folder + fileName);
    paths.push_back(UnitsPath + fileName);
    paths.push_back(InstalledUnitsPath + fileName);
    return paths;
}

} // namespace velkaro
