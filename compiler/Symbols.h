// The symbol model: every declared name is a symbol on a singly linked list, newest first.
// Symbols are owned by their compilation (see Compilation::New); lists only link them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velkaro {

class TSource;
class TParameter;
class TVariable;
class TMethod;

class TSymbol {
  public:
    virtual ~TSymbol() = default;
    std::string Name;      // identifier upper-cased: the lookup key
    std::string FlashName; // identifier as written, or a composed name used by generated code
    std::string Spelling;  // the name as written, where the Flash name is another one (messages)
    TSymbol* Next = nullptr;
};

class TVariable : public TSymbol {
  public:
    TSymbol* Type = nullptr;
    TSymbol* Owner = nullptr; // none: global; a routine: local or result; a user class: field
    uint8_t Register = 0;
};

class TConstant : public TSymbol {
  public:
    std::string ValueCode; // pushes the constant's value
    TSymbol* Type = nullptr;
};

class TParameter : public TSymbol {
  public:
    uint8_t ConstFlag = 0;
    uint8_t VarFlag = 0;
    TSymbol* Type = nullptr;
    std::string DefaultCode; // empty without a default
    uint8_t Register = 0;
    TParameter* NextParameter = nullptr;
};

class TClass;

class TProperty : public TSymbol {
  public:
    TSymbol* Type = nullptr;
    TClass* OwnerClass = nullptr;
};

class TFunction : public TSymbol {
  public:
    TParameter* Parameters = nullptr; // newest (last declared) first
    int32_t ParameterCount = 0;
    int32_t RegisterCounter = 2;
    TSymbol* ResultType = nullptr;
    TVariable* ResultVariable = nullptr;
};

class TMethod : public TFunction {
  public:
    std::string AliasName;
    TParameter* AliasParameter = nullptr;
    std::string BodyCode; // empty while the routine has no implementation
    TClass* OwnerClass = nullptr;
    TSymbol* Locals = nullptr; // local variables (RESULT included), newest first
    std::string ExternalPath;
    std::string DeclaredName; // the name as written in the declaration, for function names
};

class TPrototype : public TFunction {
  public:
    uint8_t OfObject = 0;
};

class TClass : public TSymbol {
  public:
    TClass* Parent = nullptr;
    TMethod* Constructor = nullptr;
    TSymbol* Members = nullptr;
};

class TUserClass : public TClass {
  public:
    std::string SetupCode;
    TSource* DeclaringCompiler = nullptr;
};

class TArray : public TSymbol {
  public:
    uint8_t Open = 0;
    int32_t LowBound = 0;
    int32_t HighBound = 0;
    TSymbol* ElementType = nullptr;
};

class TBaseType : public TSymbol {};

class TBaseTypeAlias : public TSymbol {
  public:
    TSymbol* AliasedType = nullptr;
};

// A scope node opens the lists of a class or a routine; nodes live in the frames of the
// routines that compile bodies and point outwards to the global node.
struct TScopeNode {
    TSymbol* Owner = nullptr;
    TScopeNode* Outer = nullptr;
    int Level = 0;
};

template <class T> T* As(TSymbol* s) {
    return dynamic_cast<T*>(s);
}
template <class T> const T* As(const TSymbol* s) {
    return dynamic_cast<const T*>(s);
}
template <class T> bool Is(const TSymbol* s) {
    return dynamic_cast<const T*>(s) != nullptr;
}

// Name lookups: the first match in list order, which is the newest declaration.
TSymbol* FindName(TSymbol* list, const std::string& name);
TSymbol* FindMember(TClass* cls, const std::string& name);
TParameter* LastParameter(const TFunction* routine);
// Parameters in the order they were declared (the list holds them newest first).
std::vector<TParameter*> DeclarationOrder(TParameter* list);

// The name of a symbol's class, as messages quote it ("TVariable").
const char* SymbolClassName(const TSymbol* symbol);

// Follows type aliases to the type they finally stand for.
const TSymbol* FinalType(const TSymbol* type);

} // namespace velkaro
