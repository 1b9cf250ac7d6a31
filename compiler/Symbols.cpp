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

std::vector<TParameter*> DeclarationOrder(TParameter* list) {
    std::vector<TParameter*> ordered;
    for (TParameter* p = list; p; p = p->NextParameter)
        ordered.push_back(p);
    return {ordered.rbegin(), ordered.rend()};
}

const char* SymbolClassName(const TSymbol* s) {
    if (Is<TVariable>(s)) return "TVariable";
    if (Is<TConstant>(s)) return "TConstant";
    if (Is<TParameter>(s)) return "TParameter";
    if (Is<TProperty>(s)) return "TProperty";
    if (Is<TMethod>(s)) return "TMethod";
    if (Is<TPrototype>(s)) return "TPrototype";
    if (Is<TFunction>(s)) return "TFunction";
    if (Is<TUserClass>(s)) return "TUserClass";
    if (Is<TClass>(s)) return "TClass";
    if (Is<TArray>(s)) return "TArray";
    if (Is<TBaseType>(s)) return "TBaseType";
    if (Is<TBaseTypeAlias>(s)) return "TBaseTypeAlias";
    return "TSymbol";
}

const TSymbol* FinalType(const TSymbol* type) {
    while (auto alias = As<TBaseTypeAlias>(type))
        type = alias->AliasedType;
    return type;
}

} // namespace velkaro
