// Symbol lookup through scopes and the global list, and the type predicates.
#include "compiler/Compilation.h"
#include "compiler/Lexer.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {

// Pushes the new symbol at the head of the list, so lists run newest first. The name is stored as
// given; tests pass it in upper case because words are matched that way, "x" finding "X".
template <class S> S* Declare(Compilation& c, TSymbol*& list, const std::string& name) {
    S* s = c.New<S>();
    s->Name = name;
    s->FlashName = name;
    s->Next = list;
    list = s;
    return s;
}

// The symbol a word resolves to in the current scope.
TSymbol* Resolve(Compilation& c, const std::string& word) {
    TParser p(c, std::make_unique<TStringProvider>("t.pas", word));
    // Reading the word as a token is what looks it up: NextToken leaves the result in LastSymbol,
    // using whatever c.Scope is at that moment.
    p.NextToken();
    return c.LastSymbol;
}

TEST(Symbols, NewestGlobalWins) {
    Compilation c({});
    auto* first = Declare<TVariable>(c, c.Symbols, "X");
    EXPECT_EQ(Resolve(c, "x"), first);
    auto* second = Declare<TVariable>(c, c.Symbols, "X");
    EXPECT_EQ(Resolve(c, "X"), second);
}

TEST(Symbols, ScopesAreSearchedInsideOut) {
    Compilation c({});
    auto* global = Declare<TVariable>(c, c.Symbols, "A");
    // Gives the lookup of "b" a wrong answer to find if the globals were searched before the
    // ancestor's members.
    auto* inheritedGlobal = Declare<TVariable>(c, c.Symbols, "B");
    (void)inheritedGlobal;
    auto* base = Declare<TUserClass>(c, c.Symbols, "TBASE");
    auto* cls = Declare<TUserClass>(c, c.Symbols, "TDERIVED");
    cls->Parent = base;
    auto* inherited = Declare<TVariable>(c, base->Members, "B");
    auto* member = Declare<TVariable>(c, cls->Members, "A");
    auto* method = Declare<TMethod>(c, cls->Members, "RUN");
    TSymbol* params = nullptr;
    auto* param = Declare<TParameter>(c, params, "P");
    method->Parameters = param;
    TSymbol* locals = nullptr;
    auto* local = Declare<TVariable>(c, locals, "P");
    method->Locals = local;
    auto* globalP = Declare<TVariable>(c, c.Symbols, "P");

    // No scope has been entered yet, so the member A and the P of the method stay out of reach.
    EXPECT_EQ(Resolve(c, "a"), global);
    EXPECT_EQ(Resolve(c, "p"), globalP);
    // The nodes chain outwards from method to class to the scope that was current. They live on
    // the stack, so c.Scope must not point at them once this test returns.
    TScopeNode classNode{cls, c.Scope, 1};
    TScopeNode methodNode{method, &classNode, 2};
    c.Scope = &methodNode;
    EXPECT_EQ(Resolve(c, "a"), member);    // a member hides a global
    EXPECT_EQ(Resolve(c, "b"), inherited); // found through the ancestor
    EXPECT_EQ(Resolve(c, "p"), local);     // a local hides a parameter and a global
    // Without locals the search goes on to the parameters, still ahead of the global P.
    method->Locals = nullptr;
    EXPECT_EQ(Resolve(c, "p"), param);
    c.Scope = &c.GlobalScope;
    EXPECT_EQ(Resolve(c, "p"), globalP);
}

TEST(Symbols, MemberLookups) {
    Compilation c({});
    auto* base = Declare<TUserClass>(c, c.Symbols, "TBASE");
    auto* cls = Declare<TUserClass>(c, c.Symbols, "TDERIVED");
    cls->Parent = base;
    auto* own = Declare<TVariable>(c, cls->Members, "OWN");
    auto* inherited = Declare<TVariable>(c, base->Members, "UP");
    // FindMember starts in the class itself and climbs through Parent, giving null when no class
    // on the way has the name.
    EXPECT_EQ(FindMember(cls, "OWN"), own);
    EXPECT_EQ(FindMember(cls, "UP"), inherited);
    EXPECT_EQ(FindMember(cls, "NONE"), nullptr);

    // Both parser calls use up the current token and move on, so the order of words matches the
    // order of calls: "up" from the parent, "own" from the class, then "own" again from the
    // parent, which fails.
    TParser p(c, std::make_unique<TStringProvider>("t.pas", "up own own"));
    p.NextToken();
    EXPECT_EQ(p.InheritedSymbol(cls), inherited);
    EXPECT_EQ(p.SkipMember(cls), own);
    try {
        p.InheritedSymbol(cls); // the class's own member is not searched
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Unknown member");
    }
}

TEST(Symbols, TypePredicates) {
    Compilation c({});
    auto* intAlias = c.AddAlias("MYINT", c.IntegerType);
    auto* strAlias = c.AddAlias("S1", c.StringType);
    auto* strAlias2 = c.AddAlias("S2", strAlias);
    auto* cls = Declare<TClass>(c, c.Symbols, "TFOO");
    auto* clsAlias = c.AddAlias("TBAR", cls);
    EXPECT_TRUE(c.SameBaseType(intAlias, c.DoubleType));
    EXPECT_FALSE(c.SameBaseType(c.StringType, c.CharType));
    // S2 reaches the string type through S1, and two alias steps are too many here, while S1 with
    // its single step matches. IsDouble below does follow two steps.
    EXPECT_FALSE(c.SameBaseType(strAlias2, c.StringType));
    EXPECT_TRUE(c.SameBaseType(strAlias, c.StringType));
    // Classes do not count as the same base type, even a class compared with itself.
    EXPECT_FALSE(c.SameBaseType(cls, cls));
    EXPECT_TRUE(c.IsNumeric(intAlias));
    EXPECT_FALSE(c.IsNumeric(c.CharType));
    EXPECT_TRUE(c.IsDouble(c.AddAlias("D", c.AddAlias("D0", c.DoubleType))));
    EXPECT_TRUE(c.IsClassType(c.ObjectType));
    EXPECT_TRUE(c.IsClassType(cls));
    EXPECT_FALSE(c.IsClassType(clsAlias));
}

TEST(Symbols, BaseTypesAndParameters) {
    Compilation c({});
    std::vector<std::string> names;
    for (TSymbol* s = c.Symbols; s; s = s->Next)
        names.push_back(s->Name);
    // The walk runs newest first, so CHAR was declared first and TOBJECT last.
    EXPECT_EQ(names, (std::vector<std::string>{"TOBJECT", "BOOLEAN", "DOUBLE", "INTEGER", "STRING",
                                               "CHAR"}));
    auto* routine = c.New<TMethod>();
    EXPECT_EQ(LastParameter(routine), nullptr);
    TParameter* list = nullptr;
    for (const char* n : {"A", "B", "C"}) {
        auto* p = c.New<TParameter>();
        p->Name = n;
        // Parameters are pushed at the head as well, giving C, B, A. LastParameter therefore
        // returns A, the end of the chain, not the one added last.
        p->NextParameter = list;
        p->Next = list;
        list = p;
    }
    routine->Parameters = list;
    EXPECT_EQ(LastParameter(routine)->Name, "A");
    auto* copy = c.CopyParameter(*list);
    EXPECT_EQ(copy->Name, "C");
    // The copied parameter C had B behind it; the copy must be cut loose from that list.
    EXPECT_EQ(copy->Next, nullptr);
}

} // namespace

namespace {

// The index against the walk it replaces, on lists that grow at the head with many repeated
// names, read after every few additions, with one list cut back and one grown past the
// length at which walking stops.
TEST(Symbols, NameIndexAnswersAsTheNewestFirstWalk) {
    Compilation c({});
    std::vector<std::string> names; // short names are their own keys, longer ones are hashed
    // The three shapes fall on both sides of the 7-character limit: i = 1 gives ABCD919, exactly
    // 7, and the long names have at least 15.
    for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(i * 7919 % 1000);
        names.push_back(i % 3 == 0   ? "N" + number
                        : i % 3 == 1 ? "ABCD" + number
                                     : "A_LONGER_NAME_" + number);
    }
    // A fixed seed makes a failing step repeatable. Unsigned arithmetic wraps by definition, and
    // the shift drops the low bits, which vary least in such a generator.
    unsigned state = 1;
    auto random = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    // One index serves all steps, so whatever it remembers from earlier lists is put to the test.
    TNameIndex index;
    TSymbol* list = nullptr;
    std::vector<TSymbol*> heads; // every head the list had, to cut it back to one of them
    for (int step = 0; step < 4000; ++step) {
        if (step == 2500) list = heads[40]; // cut back: the index must notice and start over
        // Roughly one step in three adds a symbol, drawn from 300 names, so duplicates pile up and
        // lookups fall between additions.
        if (random(3) == 0) {
            Declare<TVariable>(c, list, names[random(static_cast<unsigned>(names.size()))]);
            heads.push_back(list);
        }
        const std::string& name = names[random(static_cast<unsigned>(names.size()))];
        // Pointers are compared, so the index must return the newest symbol of that name, not just
        // one spelled alike. For a name not on the list both give null.
        ASSERT_EQ(index.Find(list, name), FindName(list, name)) << "step " << step << " " << name;
        ASSERT_EQ(index.Find(list, "MISSING"), nullptr);
    }
}

// A name of up to 7 characters is its own key: no two such names share one, nor one with a
// longer name, whatever their bytes.
TEST(Symbols, ShortNamesAreTheirOwnKeys) {
    // "A" and "A" with a zero byte would collide if short names were merely padded with zeros. The
    // 0xFF names check that high bytes do not spill into their neighbours.
    const std::vector<std::string> names = {"",
                                            "A",
                                            std::string("A\0", 2),
                                            "AB",
                                            "BA",
                                            "ABCDEFG",
                                            "ABCDEFGH",
                                            "ABCDEFGI",
                                            std::string(7, '\xFF'),
                                            std::string(8, '\xFF'),
                                            std::string(6, '\xFF') + "\x7F"};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(KeyIsName(NameKey(names[i])), names[i].size() < 8) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(NameKey(names[i]), NameKey(names[j])) << i << " " << j;
    }
}

TEST(Symbols, IndexedLookupsKeepShadowing) {
    Compilation c({});
    for (int i = 0; i < 50; ++i)
        Declare<TVariable>(c, c.Symbols, "G" + std::to_string(i));
    auto* old = Declare<TVariable>(c, c.Symbols, "X");
    EXPECT_EQ(Resolve(c, "x"), old);
    auto* routine = Declare<TMethod>(c, c.Symbols, "P");
    // The lookup above has already found the old X, so this one checks that an earlier answer does
    // not outlive a newer declaration.
    auto* newer = Declare<TConstant>(c, c.Symbols, "X");
    EXPECT_EQ(Resolve(c, "X"), newer);
    for (int i = 0; i < 20; ++i)
        Declare<TVariable>(c, routine->Locals, "L" + std::to_string(i));
    auto* local = Declare<TVariable>(c, routine->Locals, "X");
    ScopeGuard scope(c, routine);
    EXPECT_EQ(Resolve(c, "x"), local);
    // No local is called G7, so the search must leave the routine and agree with a plain walk of
    // the globals.
    EXPECT_EQ(Resolve(c, "G7"), FindName(c.Symbols, "G7"));
}

} // namespace
