/*
 * Finds declared symbols by name and answers small questions about them, such as parameter order
 * or the type behind an alias. A class's members are looked up through a TNameIndex, which walks a
 * short list and keeps a hash table over a longer one. A lookup whose list head has changed first
 * runs Sync, which inserts the symbols added in front or rebuilds the table. Probe then searches
 * the slots, and Insert and Grow keep some of them free so that every probe ends.
 */
#include "compiler/Symbols.h"

#include <bit>
#include <cstdlib>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velkaro {

// Names are compared byte by byte, so the name must already be upper-case.
TSymbol* FindName(TSymbol* list, std::string_view name) {
    for (TSymbol* s = list; s; s = s->Next)
        if (SameName(s->Name, name)) return s;
    return nullptr;
}

TSymbol* TNameIndex::Walk(TSymbol* head, std::string_view name) {
    return FindName(head, name);
}

namespace {
constexpr size_t HugePage = size_t{1} << 21;
}

template <class T> T* THugePageAllocator<T>::allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < HugePage) return static_cast<T*>(::operator new(bytes));
    void* p = nullptr;
    // The size is rounded up to whole 2 MiB pages: 3 MiB asked for takes 4 MiB.
    if (posix_memalign(&p, HugePage, (bytes + HugePage - 1) / HugePage * HugePage) != 0)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only a hint: if it fails, the memory still works with ordinary pages, so the result is
    // ignored.
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
}

template <class T> void THugePageAllocator<T>::deallocate(T* p, size_t n) {
    // Must apply the same size test as allocate, since memory from posix_memalign goes back
    // through free.
    if (n * sizeof(T) < HugePage)
        ::operator delete(p);
    else
        std::free(p);
}

// The member functions are defined only in this source, so the instantiation other sources link to
// is made here.
template struct THugePageAllocator<TNameIndex::Slot>;

TNameHit TNameIndex::Probe(std::string_view name, uint64_t key) const {
    const size_t mask = slots_.size() - 1;
    const uint64_t check = CheckOf(key);
    for (size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
        const Slot slot = slots_[i];
        if (!slot) return {};
        if (CheckIn(slot) != check) continue;
        const Record& record = records_[RecordOf(slot) - 1];
        // A key of a short name settles the match alone; two longer names may share a hash, so
        // their text is compared.
        if (record.Key == key && (KeyIsName(key) || SameName(record.Symbol()->Name, name)))
            return {record.Symbol(), record.Kind()};
    }
}

// Takes in the symbols linked in front of the head seen last, oldest first, so that the
// newest of each name wins.
void TNameIndex::Sync(TSymbol* head) {
    if (records_.empty()) {
        size_t length = 0;
        // Counting stops at 9, enough to know the list is too long to walk.
        for (TSymbol* s = head; s && length <= WalkLimit; s = s->Next)
            ++length;
        if (length <= WalkLimit) {
            head_ = head;
            return;
        }
        Rebuild(head);
        return;
    }
    std::vector<TSymbol*> added;
    TSymbol* s = head;
    while (s && s != head_) {
        added.push_back(s);
        s = s->Next;
    }
    // The old head was not met, so the list did not merely grow in front and the records may be
    // stale.
    if (s != head_) {
        Rebuild(head);
        return;
    }
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        Insert(*it);
    head_ = head;
}

void TNameIndex::Rebuild(TSymbol* head) {
    std::vector<TSymbol*> all;
    for (TSymbol* s = head; s; s = s->Next)
        all.push_back(s);
    size_t capacity = 16;
    // 12 symbols fit 16 slots (48 against 48); 13 need 32 (48 is less than 52).
    while (capacity * 3 < all.size() * 4)
        capacity *= 2;
    slots_.assign(capacity, Slot{});
    slotBits_ = static_cast<unsigned>(std::countr_zero(capacity));
    records_.clear();
    records_.reserve(all.size());
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        Insert(*it);
    head_ = head;
}

// At most three quarters of the slots are taken.
void TNameIndex::Insert(TSymbol* symbol) {
    if ((records_.size() + 1) * 4 > slots_.size() * 3) Grow();
    const uint64_t key = NameKey(symbol->Name);
    const uint64_t check = CheckOf(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot) {
            records_.push_back({key, EntryOf(symbol)});
            slot = SlotOf(check, records_.size() - 1);
            return;
        }
        if (CheckIn(slot) != check) continue;
        Record& record = records_[RecordOf(slot) - 1];
        if (record.Key == key && record.Symbol()->Name == symbol->Name) {
            // A redeclared name keeps its record and slot; only the symbol is replaced, so
            // insertion must run oldest to newest.
            record.Entry = EntryOf(symbol);
            return;
        }
    }
}

// The slots' split between the record's number and the hash's bits moves with the size.
void TNameIndex::Grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    // Must change before SlotOf and CheckOf run below, as both split the slot by it.
    ++slotBits_;
    const size_t mask = slots_.size() - 1;
    for (size_t r = 0; r < records_.size(); ++r) {
        const uint64_t key = records_[r].Key;
        size_t i = Spread(key) & mask;
        // Records hold distinct names, so the first free slot will do without comparing.
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = SlotOf(CheckOf(key), r);
    }
}

TSymbol* FindOwnMember(TClass* cls, std::string_view name) {
    return cls->MemberIndex.Find(cls->Members, name);
}

TSymbol* FindOwnMember(TClass* cls, std::string_view name, uint64_t key) {
    return cls->MemberIndex.Find(cls->Members, name, key);
}

TSymbol* FindMember(TClass* cls, const std::string& name) {
    // The key is computed once and serves every ancestor's index.
    const uint64_t key = NameKey(name);
    for (TClass* c = cls; c; c = c->Parent)
        if (TSymbol* s = FindOwnMember(c, name, key)) return s;
    return nullptr;
}

// Gives the list's tail, which is the parameter declared first, as the list holds the newest
// first; null without parameters.
TParameter* LastParameter(const TFunction* routine) {
    TParameter* last = routine->Parameters;
    while (last && last->NextParameter)
        last = last->NextParameter;
    return last;
}

std::vector<TParameter*> DeclarationOrder(TParameter* list) {
    size_t count = 0;
    for (TParameter* p = list; p; p = p->NextParameter)
        ++count;
    std::vector<TParameter*> ordered(count);
    // Filled from the back: of three parameters, the head lands at index 2.
    for (TParameter* p = list; p; p = p->NextParameter)
        ordered[--count] = p;
    return ordered;
}

const char* SymbolClassName(const TSymbol* s) {
    switch (s->Kind) {
    case SymbolKind::Variable: return "TVariable";
    case SymbolKind::Constant: return "TConstant";
    case SymbolKind::Parameter: return "TParameter";
    case SymbolKind::Property: return "TProperty";
    case SymbolKind::Function: return "TFunction";
    case SymbolKind::Method: return "TMethod";
    case SymbolKind::Prototype: return "TPrototype";
    case SymbolKind::Class: return "TClass";
    case SymbolKind::UserClass: return "TUserClass";
    case SymbolKind::Array: return "TArray";
    case SymbolKind::BaseType: return "TBaseType";
    case SymbolKind::BaseTypeAlias: return "TBaseTypeAlias";
    case SymbolKind::Symbol: break;
    }
    return "TSymbol";
}

// Null gives null, and a type that is no alias comes back unchanged.
const TSymbol* FinalType(const TSymbol* type) {
    while (auto alias = As<TBaseTypeAlias>(type))
        type = alias->AliasedType;
    return type;
}

} // namespace velkaro
