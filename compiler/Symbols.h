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

// Aligned to 16 bytes, so that a name index can keep the kind in the low bits of an address.
class alignas(16) TSymbol {
  public:
    static constexpr SymbolKind First = SymbolKind::Symbol, Last = SymbolKind::BaseTypeAlias;
    TSymbol() = default;
    virtual ~TSymbol() = default;
    // The members a use of the symbol reads (its kind, the Flash name, then the fields of the
    // subclass) come last, together: so a use touches few cache lines of a large program's
    // symbol table.
    std::string Name;     // identifier upper-cased: the lookup key
    std::string Spelling; // the name as written, where the Flash name is another one (messages)
    TSymbol* Next = nullptr;
    const SymbolKind Kind = SymbolKind::Symbol;
    // Where the symbol is declared, kept in the bytes the alignment leaves free after Kind: the
    // source of the compilation (its index in Compilation::SourceFiles plus 1; 0: no place, as
    // for base types; 255: one of too many files) and the line and byte column of its name.
    uint8_t DeclFile = 0;
    uint16_t DeclColumn = 0;
    int32_t DeclLine = 0;
    std::string FlashName; // identifier as written, or a composed name used by generated code

  protected:
    explicit TSymbol(SymbolKind kind) : Kind(kind) {}
};

static_assert(sizeof(TSymbol) == 128, "a symbol's place must fit in its padding");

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

// The key by which the name indexes file an upper-case name. A name of up to 7 characters is
// its own key (its bytes, and its length in the top byte), so that equal keys are equal names
// and a probe need not read the symbol; a longer name's key is a hash of it (FNV-1a) marked by
// a top byte of 128, and a probe compares the names when the keys are equal.
constexpr uint64_t NameKey(std::string_view name) {
    if (name.size() < 8) {
        uint64_t key = static_cast<uint64_t>(name.size()) << 56;
        for (size_t i = 0; i < name.size(); ++i)
            key |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
        return key;
    }
    uint64_t h = 14695981039346656037u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return (h >> 8) | (uint64_t{128} << 56);
}
constexpr bool KeyIsName(uint64_t key) {
    return key >> 56 < 8;
}

// Whether a symbol's name is this one. Names are short: compared in place, not by a call.
inline bool SameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A symbol found by name, with its kind as the index keeps it.
struct TNameHit {
    TSymbol* Symbol = nullptr;
    SymbolKind Kind = SymbolKind::Symbol;
};

// Finds, by name, the newest symbol of a list that grows at its head: exactly what a walk of
// the list from its head answers. It follows the list lazily: a lookup first takes in the
// symbols put in front of the head it saw last, so it works for whatever code links symbols
// into the list. A list that changed otherwise (the head it saw is no longer on it) is indexed
// anew. Short lists are walked.
// Memory for large tables that are read at random: on Linux it asks for huge pages, so that a
// probe seldom misses the address translation cache as well as the data cache.
template <class T> struct THugePageAllocator {
    using value_type = T;
    THugePageAllocator() = default;
    template <class U> THugePageAllocator(const THugePageAllocator<U>&) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t n);
    template <class U> bool operator==(const THugePageAllocator<U>&) const { return true; }
};

class TNameIndex {
  public:
    TSymbol* Find(TSymbol* head, std::string_view name) { return Find(head, name, NameKey(name)); }
    // The same, for a name whose NameKey the caller has already.
    TSymbol* Find(TSymbol* head, std::string_view name, uint64_t key) {
        return Lookup(head, name, key).Symbol;
    }
    // The same with the symbol's kind, which a probe answers without reading the symbol: in a
    // large program the symbol is far from the cache, and the caller can go on while it comes.
    TNameHit Lookup(TSymbol* head, std::string_view name, uint64_t key) {
        if (head != head_) Sync(head);
        if (!records_.empty()) return Probe(name, key);
        TSymbol* s = Walk(head, name);
        return s ? TNameHit{s, s->Kind} : TNameHit{};
    }

    // Starts fetching the slot where a probe for the key begins (the list is not looked at).
    void Prefetch(uint64_t key) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Spread(key) & (slots_.size() - 1)]);
    }

  private:
    static constexpr size_t WalkLimit = 8; // lists up to this length are walked
    // A symbol's address has its low bits clear (see TSymbol): a slot keeps its kind there.
    static constexpr uintptr_t KindBits = 15;
    static_assert(static_cast<uintptr_t>(SymbolKind::BaseTypeAlias) <= KindBits);
    static_assert(alignof(TSymbol) > KindBits);
    // The names indexed, one record each, in the order they were first indexed (a program
    // tends to use names near each other in the order it declared them, so a hit's record is
    // often in the cache already): the NameKey of the name, and the newest symbol of the name.
    struct Record {
        uint64_t Key = 0;
        uintptr_t Entry = 0; // the symbol's address and its kind
        TSymbol* Symbol() const { return reinterpret_cast<TSymbol*>(Entry & ~KindBits); }
        SymbolKind Kind() const { return static_cast<SymbolKind>(Entry & KindBits); }
    };
    // A slot of the open-addressed table over the records: the record's number + 1 in its low
    // bits (as many as the table has slots: 20 for a million names), and above them top bits
    // of the key's hash, which the slot's place does not use (most probes of other names end
    // there); 0: free. Sixteen slots fill a cache line, so a table of many names takes an
    // eighth of the memory that keys and symbols in the slots would.
    using Slot = uint32_t;
    static uint64_t HashOf(uint64_t key) { return key * 0x9E3779B97F4A7C15u; }
    uint64_t CheckOf(uint64_t key) const { // the hash bits a slot keeps
        return slotBits_ >= 32 ? 0 : (HashOf(key) >> (32 + slotBits_));
    }
    Slot SlotOf(uint64_t check, size_t record) const {
        return static_cast<Slot>(check << slotBits_ | (record + 1));
    }
    size_t RecordOf(Slot slot) const { // the record's number + 1
        return slot & ((uint64_t{1} << slotBits_) - 1);
    }
    uint64_t CheckIn(Slot slot) const { return uint64_t{slot} >> slotBits_; }
    static uintptr_t EntryOf(TSymbol* symbol) {
        return reinterpret_cast<uintptr_t>(symbol) | static_cast<uintptr_t>(symbol->Kind);
    }
    static size_t Spread(uint64_t key) { // the key's first slot, before masking
        const uint64_t h = HashOf(key);
        return static_cast<size_t>(h ^ (h >> 32));
    }
    static TSymbol* Walk(TSymbol* head, std::string_view name);
    TNameHit Probe(std::string_view name, uint64_t key) const;
    void Sync(TSymbol* head);
    void Rebuild(TSymbol* head);
    void Insert(TSymbol* symbol); // the newest one of its name so far
    void Grow();

    TSymbol* head_ = nullptr;     // the head when the index last looked at the list
    std::vector<Record> records_; // empty while the list is walked
    std::vector<Slot, THugePageAllocator<Slot>> slots_;
    unsigned slotBits_ = 0; // the table has 2^slotBits_ slots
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
    TParameter* NextParameter = nullptr; // a call reads these two of each parameter
    TSymbol* Type = nullptr;
    uint8_t ConstFlag = 0;
    uint8_t VarFlag = 0;
    uint8_t Register = 0;
    std::string DefaultCode; // empty without a default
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
    // What a call reads of a short parameter list without defaults: the parameters' types in
    // declaration order, taken at the first call from the list whose head is From (taken
    // anew when the head has changed). A call then reads no parameter record, which in a large
    // program are far from the cache.
    struct TArgumentTypes {
        static constexpr size_t Most = 4;
        const TParameter* From = nullptr;
        uint8_t Count = 0;
        bool Taken = false; // the list is short and has no default
        TSymbol* Types[Most] = {};
    };
    mutable TArgumentTypes ArgumentTypes;
};

class TMethod : public TFunction {
    VELKARO_SYMBOL_KIND(TMethod, TFunction, Method, Method)
    TClass* OwnerClass = nullptr; // a call reads these two, after its function's fields
    std::string ExternalPath;
    bool Defined = false;  // its implementation has been compiled
    bool External = false; // declared EXTERNAL: the player's, with no implementation here
    std::string AliasName;
    TParameter* AliasParameter = nullptr;
    TSymbol* Locals = nullptr; // local variables (RESULT included), newest first
    std::string DeclaredName;  // the name as written in the declaration, for function names
    TNameIndex LocalIndex;     // over Locals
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

// A symbol made from another is declared where that one is.
inline void CopyPlace(TSymbol& to, const TSymbol& from) {
    to.DeclFile = from.DeclFile;
    to.DeclColumn = from.DeclColumn;
    to.DeclLine = from.DeclLine;
}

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
TSymbol* FindOwnMember(TClass* cls, std::string_view name, uint64_t key); // key: NameKey(name)
// The class's own members, then each ancestor's, parent first.
TSymbol* FindMember(TClass* cls, const std::string& name);
// The newest local variable of a routine named so.
inline TSymbol* FindLocal(TMethod* routine, std::string_view name, uint64_t key) {
    return routine->LocalIndex.Find(routine->Locals, name, key);
}
TParameter* LastParameter(const TFunction* routine);
// Parameters in the order they were declared (the list holds them newest first).
std::vector<TParameter*> DeclarationOrder(TParameter* list);

// The name of a symbol's class, as messages quote it ("TVariable").
const char* SymbolClassName(const TSymbol* symbol);

// Follows type aliases to the type they finally stand for.
const TSymbol* FinalType(const TSymbol* type);

} // namespace velkaro
