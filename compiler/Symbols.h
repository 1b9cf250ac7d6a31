// The symbol model: every declared name is a symbol on a singly linked list, newest first.
// Symbols are owned by their compilation (see Compilation::New); lists only link them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

class TSource;
class TParameter;
class TVariable;
class TMethod;

// The class of a symbol, kept in the symbol so that telling kinds apart costs one comparison.
// Kinds of one branch of the class tree are contiguous: a class covers a range of kinds.
enum class SymbolKind : uint8_t {
    Symbol,
    Variable,
    Constant,
    Parameter,
    Property,
    Function, // TFunction and its descendants: Function .. Prototype
    Method,
    Prototype,
    Class, // TClass and its descendants: Class .. UserClass
    UserClass,
    Array,
    BaseType,
    BaseTypeAlias,
};

class TSymbol {
  public:
    static constexpr SymbolKind First = SymbolKind::Symbol, Last = SymbolKind::BaseTypeAlias;
    TSymbol() = default;
    virtual ~TSymbol() = default;
    std::string Name;      // identifier upper-cased: the lookup key
    std::string FlashName; // identifier as written, or a composed name used by generated code
    std::string Spelling;  // the name as written, where the Flash name is another one (messages)
    TSymbol* Next = nullptr;
    const SymbolKind Kind = SymbolKind::Symbol;

  protected:
    explicit TSymbol(SymbolKind kind) : Kind(kind) {}
};

// The kind range of a class of the symbol tree (its own kind K up to the last kind of its
// descendants), its constructor giving its objects kind K, and the one its descendants use.
#define VELKARO_SYMBOL_KIND(Class, Base, K, LastK)                                                 \
  public:                                                                                          \
    static constexpr SymbolKind First = SymbolKind::K, Last = SymbolKind::LastK;                   \
    Class() : Base(SymbolKind::K) {}                                                               \
                                                                                                   \
  protected:                                                                                       \
    explicit Class(SymbolKind kind) : Base(kind) {}                                                \
                                                                                                   \
  public:

// The hash by which the name indexes file an upper-case name (FNV-1a). The lexer computes it
// while it reads a word: NameHashStep for each character from NameHashSeed, then NameHashEnd.
constexpr uint64_t NameHashSeed = 14695981039346656037u;
constexpr uint64_t NameHashStep(uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
}
constexpr size_t NameHashEnd(uint64_t h) {
    return static_cast<size_t>(h ^ (h >> 29));
}
constexpr size_t NameHash(std::string_view name) {
    uint64_t h = NameHashSeed;
    for (char c : name)
        h = NameHashStep(h, c);
    return NameHashEnd(h);
}

// Whether a symbol's name is this one. Names are short: compared in place, not by a call.
inline bool SameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Finds, by name, the newest symbol of a list that grows at its head: exactly what a walk of
// the list from its head answers. It follows the list lazily: a lookup first takes in the
// symbols put in front of the head it saw last, so it works for whatever code links symbols
// into the list. A list that changed otherwise (the head it saw is no longer on it) is indexed
// anew. Short lists are walked.
class TNameIndex {
  public:
    TSymbol* Find(TSymbol* head, std::string_view name) { return Find(head, name, NameHash(name)); }
    // The same, for a name whose NameHash the caller has already.
    TSymbol* Find(TSymbol* head, std::string_view name, size_t hash) {
        if (head != head_) Sync(head);
        return slots_.empty() ? Walk(head, name) : Probe(name, hash);
    }

  private:
    static constexpr size_t WalkLimit = 8; // lists up to this length are walked
    struct Slot {
        size_t Hash = 0; // NameHash of the symbol's name: most probes end here
        TSymbol* Symbol = nullptr;
    };
    static TSymbol* Walk(TSymbol* head, std::string_view name);
    TSymbol* Probe(std::string_view name, size_t hash) const;
    void Sync(TSymbol* head);
    void Rebuild(TSymbol* head);
    void Insert(TSymbol* symbol); // the newest one of its name so far
    void Grow();

    TSymbol* head_ = nullptr; // the head when the index last looked at the list
    std::vector<Slot> slots_; // open addressing; empty while the list is walked
    size_t used_ = 0;
};

class TVariable : public TSymbol {
    VELKARO_SYMBOL_KIND(TVariable, TSymbol, Variable, Variable)
    TSymbol* Type = nullptr;
    TSymbol* Owner = nullptr; // none: global; a routine: local or result; a user class: field
    uint8_t Register = 0;
};

class TConstant : public TSymbol {
    VELKARO_SYMBOL_KIND(TConstant, TSymbol, Constant, Constant)
    std::string ValueCode; // pushes the constant's value
    TSymbol* Type = nullptr;
};

class TParameter : public TSymbol {
    VELKARO_SYMBOL_KIND(TParameter, TSymbol, Parameter, Parameter)
    uint8_t ConstFlag = 0;
    uint8_t VarFlag = 0;
    TSymbol* Type = nullptr;
    std::string DefaultCode; // empty without a default
    uint8_t Register = 0;
    TParameter* NextParameter = nullptr;
};

class TClass;

class TProperty : public TSymbol {
    VELKARO_SYMBOL_KIND(TProperty, TSymbol, Property, Property)
    TSymbol* Type = nullptr;
    TClass* OwnerClass = nullptr;
};

class TFunction : public TSymbol {
    VELKARO_SYMBOL_KIND(TFunction, TSymbol, Function, Prototype)
    TParameter* Parameters = nullptr; // newest (last declared) first
    int32_t ParameterCount = 0;
    int32_t RegisterCounter = 2;
    TSymbol* ResultType = nullptr;
    TVariable* ResultVariable = nullptr;
};

class TMethod : public TFunction {
    VELKARO_SYMBOL_KIND(TMethod, TFunction, Method, Method)
    std::string AliasName;
    TParameter* AliasParameter = nullptr;
    bool Defined = false; // its implementation has been compiled
    TClass* OwnerClass = nullptr;
    TSymbol* Locals = nullptr; // local variables (RESULT included), newest first
    std::string ExternalPath;
    std::string DeclaredName; // the name as written in the declaration, for function names
    TNameIndex LocalIndex;    // over Locals
};

class TPrototype : public TFunction {
    VELKARO_SYMBOL_KIND(TPrototype, TFunction, Prototype, Prototype)
    uint8_t OfObject = 0;
};

class TClass : public TSymbol {
    VELKARO_SYMBOL_KIND(TClass, TSymbol, Class, UserClass)
    TClass* Parent = nullptr;
    TMethod* Constructor = nullptr;
    TSymbol* Members = nullptr;
    TNameIndex MemberIndex; // over Members
};

class TUserClass : public TClass {
    VELKARO_SYMBOL_KIND(TUserClass, TClass, UserClass, UserClass)
    std::string SetupCode;
    TSource* DeclaringCompiler = nullptr;
};

class TArray : public TSymbol {
    VELKARO_SYMBOL_KIND(TArray, TSymbol, Array, Array)
    uint8_t Open = 0;
    int32_t LowBound = 0;
    int32_t HighBound = 0;
    TSymbol* ElementType = nullptr;
};

class TBaseType : public TSymbol {
    VELKARO_SYMBOL_KIND(TBaseType, TSymbol, BaseType, BaseType)
};

class TBaseTypeAlias : public TSymbol {
    VELKARO_SYMBOL_KIND(TBaseTypeAlias, TSymbol, BaseTypeAlias, BaseTypeAlias)
    TSymbol* AliasedType = nullptr;
};

// A scope node opens the lists of a class or a routine; nodes live in the frames of the
// routines that compile bodies and point outwards to the global node.
struct TScopeNode {
    TSymbol* Owner = nullptr;
    TScopeNode* Outer = nullptr;
    int Level = 0;
};

// Kind tests: a symbol is a T when its kind lies in T's range.
template <class T> bool Is(const TSymbol* s) {
    return s && s->Kind >= T::First && s->Kind <= T::Last;
}
template <class T> T* As(TSymbol* s) {
    return Is<T>(s) ? static_cast<T*>(s) : nullptr;
}
template <class T> const T* As(const TSymbol* s) {
    return Is<T>(s) ? static_cast<const T*>(s) : nullptr;
}

// Name lookups: the first match in list order, which is the newest declaration.
TSymbol* FindName(TSymbol* list, std::string_view name);
// The newest of the class's own members named so (its ancestors are not searched).
TSymbol* FindOwnMember(TClass* cls, std::string_view name);
TSymbol* FindOwnMember(TClass* cls, std::string_view name, size_t hash); // hash: NameHash(name)
// The class's own members, then each ancestor's, parent first.
TSymbol* FindMember(TClass* cls, const std::string& name);
// The newest local variable of a routine named so.
TSymbol* FindLocal(TMethod* routine, std::string_view name, size_t hash);
TParameter* LastParameter(const TFunction* routine);
// Parameters in the order they were declared (the list holds them newest first).
std::vector<TParameter*> DeclarationOrder(TParameter* list);

// The name of a symbol's class, as messages quote it ("TVariable").
const char* SymbolClassName(const TSymbol* symbol);

// Follows type aliases to the type they finally stand for.
const TSymbol* FinalType(const TSymbol* type);

} // namespace velkaro
