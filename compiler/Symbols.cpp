/*
 * Looks names up in symbol lists and answers small questions about parameters, symbol kinds and
 * type aliases. A TNameIndex works in one of two ways: while slots_ is empty it walks the list,
 * and once Sync has met a list of more than eight symbols it probes a hash table, without ever
 * going back to walking. Lookup runs Sync before Probe whenever the head differs from head_, since
 * Probe sees only what Insert has filed.
 */
#include "compiler/Symbols.h"

namespace velkaro {

TSymbol* FindName(TSymbol* list, std::string_view name) {
    for (TSymbol* s = list; s; s = s->Next)
        if (SameName(s->Name, name)) return s;
    return nullptr;
}

TSymbol* TNameIndex::Walk(TSymbol* head, std::string_view name) {
    return FindName(head, name);
}

TNameHit TNameIndex::Probe(std::string_view name, uint64_t key) const {
    const size_t mask = slots_.size() - 1;
    // The loop ends at a free slot, which exists because Insert keeps at least half of them free.
    // The slot count is a power of two, so the mask wraps the index round.
    for (size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.Entry) return {};
        if (slot.Key == key && (KeyIsName(key) || SameName(slot.Symbol()->Name, name)))
            return {slot.Symbol(), slot.Kind()};
    }
}

// Takes in the symbols linked in front of the head seen last, oldest first, so that the
// newest of each name wins.
void TNameIndex::Sync(TSymbol* head) {
    if (slots_.empty()) {
        size_t length = 0;
        // Counting stops at nine, so a long list is not walked to its end just to be measured.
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
    // Nine symbols get 32 slots, as 16 is less than 18; Insert then has no need to grow while the
    // list is filed.
    while (capacity < all.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, Slot{});
    used_ = 0;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        Insert(*it);
    head_ = head;
}

void TNameIndex::Insert(TSymbol* symbol) {
    // Tested before the name is known to be new, so a repeated name can also cause growth: with 32
    // slots and 16 used, 34 exceeds 32.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t key = NameKey(symbol->Name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = Spread(key) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.Entry) {
            slot = {key, EntryOf(symbol)};
            ++used_;
            return;
        }
        if (slot.Key == key && slot.Symbol()->Name == symbol->Name) {
            slot.Entry = EntryOf(symbol);
            return;
        }
    }
}

void TNameIndex::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        // Each entry is placed afresh because the wider mask changes its first slot. Names need no
        // comparing, as the entries already differ, and used_ stays the same.
        if (!s.Entry) continue;
        size_t i = Spread(s.Key) & mask;
        while (slots_[i].Entry)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

TSymbol* FindOwnMember(TClass* cls, std::string_view name) {
    return cls->MemberIndex.Find(cls->Members, name);
}

TSymbol* FindOwnMember(TClass* cls, std::string_view name, uint64_t key) {
    return cls->MemberIndex.Find(cls->Members, name, key);
}

TSymbol* FindMember(TClass* cls, const std::string& name) {
    const uint64_t key = NameKey(name);
    for (TClass* c = cls; c; c = c->Parent)
        if (TSymbol* s = FindOwnMember(c, name, key)) return s;
    return nullptr;
}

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
    // The list C, B, A gives a count of 3 and fills indexes 2, 1, 0, so the result reads A, B, C.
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

const TSymbol* FinalType(const TSymbol* type) {
    // As answers null for a null type, so a null argument or an alias of nothing ends the loop and
    // returns null.
    while (auto alias = As<TBaseTypeAlias>(type))
        type = alias->AliasedType;
    return type;
}

} // namespace velkaro
