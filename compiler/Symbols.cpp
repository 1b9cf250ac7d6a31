#include "compiler/Symbols.h"

namespace velkaro {

TSymbol* FindName(TSymbol* list, const std::string& name) {
    for (TSymbol* s = list; s; s = s->Next)
        if (s->Name == name) return s;
    return nullptr;
}

TSymbol* FindMember(TClass* cls, const std::string& name) {
    for (TClass* c = cls; c; c = c->Parent)
        if (TSymbol* s = FindName(c->Members, name)) return s;
    return nullptr;
}

TParameter* LastParameter(const TFunction* routine) {
    TParameter* last = routine->Parameters;
    while (last && last->NextParameter)
        last = last->NextParameter;
    return last;
}

const TSymbol* FinalType(const TSymbol* type) {
    while (auto alias = As<TBaseTypeAlias>(type))
        type = alias->AliasedType;
    return type;
}

} // namespace velkaro
