// The program and unit driver: headers, uses clauses, units from open sources and disk,
// error positions over every line-end form, the movie file.
#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "tests/unit/MovieReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace velkaro;
namespace fs = std::filesystem;

namespace {

// Open editor tabs, by file name; counts how often each was asked for.
class FakeTabs : public OpenSources {
  public:
    // Keys are matched exactly, so letter case and any folder in the name count: "b.pas" does not
    // find "B.pas".
    std::map<std::string, std::string> texts;
    // Mutable because FindSource is const. A name without a tab is not counted, and reading it
    // later through operator[] gives 0.
    mutable std::map<std::string, int> asked;
    std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const override {
        auto it = texts.find(fileName);
        // Null says that no tab has this name. UnitErrors depends on it to get "Unit not found"
        // for B.pas.
        if (it == texts.end()) return nullptr;
        ++asked[fileName];
        return std::make_unique<TStringProvider>(fileName, it->second);
    }
};

struct Outcome {
    bool ok = false;
    std::string message, file;
    int line = 0, column = 0;
    std::string movie;
};

// Turns a compile error into data, so that the table tests can compare it field by field. Only
// CompilerException is caught; an exception of an unrelated type goes on to the test framework and
// fails the test.
Outcome Compile(const std::string& text, const FakeTabs* tabs = nullptr,
                const std::string& fileName = "main.pas") {
    CompileOptions options;
    options.Sources = tabs;
    Outcome o;
    try {
        o.movie = CompileText(fileName, text, false, options).Movie;
        // Reached only when CompileText did not throw. The movie is then verified as well, so each
        // test that compiles successfully through this helper also checks the movie's structure.
        o.ok = true;
        EXPECT_EQ(swf::VerifyMovie(o.movie), std::vector<std::string>{}) << text;
    } catch (const CompilerException& e) {
        o.message = e.what();
        o.file = e.FileName;
        o.line = e.Line;
        o.column = e.Column;
    }
    return o;
}

// Expects LF-only text: a CR already in it would be copied as it is. With CR LF as the end, "a\nb"
// becomes "a\r\nb".
std::string WithLineEnds(std::string text, const std::string& end) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? end : std::string(1, c);
    return out;
}

// Line and column count from 1 and hold for all three line-end forms of the text.
struct DriverError {
    const char* text;
    const char* message;
    int line, column;
};

// Each error at the start of its token, whatever the line ends: CR LF, LF or a lone CR.
TEST(Driver, ErrorPositionsOverEveryLineEnd) {
    const DriverError cases[] = {
        {"progra P;", "Unexpected token", 1, 1},
        {"program P\nbegin end.", "Unexpected token", 2, 1},
        {"program P;\n  foo\nbegin end.", "Unexpected token", 2, 3},
        {"program P;\nbegin\nend\nx", ". expected", 4, 1},
        {"program P;\nbegin\nend", "Unexpected end of file", 3, 4},
        {"program P;\nbegin\nend\n", "Unexpected end of file", 4, 1},
        {"program P;\nuses Foo;\nbegin end.",
         "Unit not found Foo.pas. File and unit names are case sensitive!", 2, 9},
        {"program P;\n  ?", "Unknown symbol ?", 2, 3},
        {"program P;\n{ never closed", "Unexpected end of file", 2, 15},
        {"program P;\n{$FRAME_RATE 30 fps}", "Unexpected token", 2, 17},
        {"program P;\n  {$FOO 1}", "Unknown switch FOO", 2, 3},
        {"program P;\n{$ FRAME_RATE 1}", "Unknown switch ", 2, 1},
        {"program P;\n{$VERSION 256}", "Byte overflow", 2, 11},
        {"program P;\n{$FRAME_WIDTH 65536}", "Word overflow", 2, 15},
        {"program P;\n{$FRAME_RATE -1}", "Integer expected", 2, 14},
        {"program P;\n{$BACKGROUND 2147483648}", "Invalid number", 2, 14},
        {"program P;\n{$NOTE never closed", "Unexpected end of file", 2, 20},
        {"unit U;\ninterface\nimplementation\nend.", "Unit is ok", 4, 1},
        {"unit U;\ninterface\n  begin", "Unexpected token begin", 3, 3},
        {"unit U;\ninterface\nimplementation", "Unexpected end of file", 3, 15},
    };
    for (const auto& c : cases)
        for (std::string end : {"\r\n", "\n", "\r"}) {
            Outcome o = Compile(WithLineEnds(c.text, end));
            // Names the line end in words, since CR and LF could not be told apart in the failure
            // output.
            std::string where = std::string(c.text) + " with " +
                                (end == "\n"   ? "LF"
                                 : end == "\r" ? "CR"
                                               : "CRLF");
            EXPECT_FALSE(o.ok) << where;
            EXPECT_EQ(o.message, c.message) << where;
            EXPECT_EQ(o.line, c.line) << where;
            EXPECT_EQ(o.column, c.column) << where;
        }
}

// The editor's lines end with CR LF, the last one too.
TEST(Driver, EditorLines) {
    try {
        CompileMovie("main.pas", {"program P;", "begin", "end"}, false);
        // Reached only if nothing was thrown; FAIL also leaves the test function.
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of file");
        EXPECT_EQ(e.Line, 4);
        EXPECT_EQ(e.Column, 1);
    }
    EXPECT_FALSE(CompileMovie("main.pas", {"program P;", "begin end."}, false).Movie.empty());
    try {
        CompileMovie("main.pas", {}, false);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_EQ(e.Line, 1);
        EXPECT_EQ(e.Column, 1);
    }
}

using test::InflatedBody;

TEST(Driver, EmptyProgramMovie) {
    // Reading stops at the period after "end", so the text behind it must not cause an error.
    Outcome o = Compile("program Empty;\nbegin\nend.\nprogram Second; this is never read");
    ASSERT_TRUE(o.ok) << o.message;
    // The signature of a compressed movie, then the version byte, 9 by default.
    EXPECT_EQ(o.movie.substr(0, 4), std::string("CWS\x09", 4));
    std::string body = InflatedBody(o.movie);
    // The length is passed explicitly because the bytes contain zeros, which would end a plain C
    // string: 9 + 4 + 6 + 5 + 7 + 4 = 35. The stage is stored in twips, 20 to a pixel, in fields
    // of 16 bits: 800 is 16000 and 600 is 12000.
    const std::string expected("\x80\x00\x01\xF4\x00\x00\x01\x77\x00" // 800 x 600 stage
                               "\x00\x20\x01\x00"                     // 32 fps, one frame
                               "\x44\x11\x00\x00\x00\x00"             // FileAttributes
                               "\x43\x02\xFF\xFF\xFF"                 // white background
                               "\x3F\x03\x01\x00\x00\x00\x00"         // DoAction: end only
                               "\x40\x00\x00\x00",                    // ShowFrame, End
                               35);
    EXPECT_EQ(body, expected);
    // Reads the two low bytes of the little-endian length field, enough for this movie of 35 + 8 =
    // 43 bytes. The casts to uint8_t keep a byte above 127 from being sign-extended.
    uint32_t length = static_cast<uint8_t>(o.movie[4]) | static_cast<uint8_t>(o.movie[5]) << 8;
    EXPECT_EQ(length, body.size() + 8);
}

TEST(Driver, DirectivesSetTheMovie) {
    // A switch name may be in lower case and run straight into its number. With a blank before the
    // dollar sign the braces hold a plain comment, so the rate stays 24 and does not become 30.
    Outcome o = Compile("program P; {$frame_rate24}{$VERSION 10}{ $FRAME_RATE 30}\n"
                        "(* c *){$BACKGROUND $336699}{$NOTE a (* b *) c}{$NOTE}\n"
                        "{$FRAME_WIDTH 400}{$FRAME_HEIGHT 300} begin end.");
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(static_cast<uint8_t>(o.movie[3]), 10);
    std::string body = InflatedBody(o.movie);
    // 400 x 300 pixels are 8000 x 6000 twips, which fit in 14-bit fields. The rectangle therefore
    // takes 5 + 4 * 14 = 61 bits, or 8 bytes, one less than for the default stage, and what
    // follows starts one byte earlier.
    EXPECT_EQ(body.substr(0, 8), std::string("\x70\x00\x0F\xA0\x00\x00\xBB\x80", 8));
    // The rate is 8.8 fixed point with the low byte first: fraction 0, then 0x18 = 24.
    EXPECT_EQ(body.substr(8, 2), std::string("\x00\x18", 2));
    // Offset 18 is the 8-byte rectangle, 4 bytes of rate and frame count and the 6 bytes of
    // FileAttributes.
    EXPECT_EQ(body.substr(18, 5), std::string("\x43\x02\x33\x66\x99", 5));
    // The next compilation starts from the defaults again.
    Outcome next = Compile("program Q; begin end.");
    ASSERT_TRUE(next.ok);
    EXPECT_EQ(static_cast<uint8_t>(next.movie[3]), 9);
    // Offset 9, since the default rectangle takes 9 bytes: 32 fps, one frame, then the start of
    // FileAttributes.
    EXPECT_EQ(InflatedBody(next.movie).substr(9, 5), std::string("\x00\x20\x01\x00\x44", 5));
}

TEST(Driver, UnitsFromOpenSources) {
    FakeTabs tabs;
    tabs.texts["A.pas"] = "unit A; interface uses B; implementation end.";
    tabs.texts["B.pas"] = "unit B; interface uses A; implementation end.";
    tabs.texts["C.pas"] = "unit C; interface uses A, B; implementation end.";
    // No tab is called "b.pas". The name "b" works because unit B is already loaded through A, and
    // loaded units are matched without regard to case.
    Outcome o = Compile("program P; uses A, C, b; begin end.", &tabs);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(tabs.asked["A.pas"], 1); // circular uses and a unit used twice: compiled once
    EXPECT_EQ(tabs.asked["B.pas"], 1);
    EXPECT_EQ(tabs.asked["C.pas"], 1);
}

// The program is given without its body, which the test appends. The file is the source in which
// the error lies, which may be a unit and not the program.
struct UnitError {
    std::map<std::string, std::string> units;
    std::string program;
    std::string message, file;
    int line, column;
};

TEST(Driver, UnitErrors) {
    // Errors about a used unit stand at the token after its name: in "uses A, a;" that is the
    // semicolon in column 21. Naming a unit twice in one clause is an error, while using one that
    // another unit has already loaded is not. A unit whose name differs from its file's is
    // reported at the name found, with the expected one in capitals. The "in" clause, which a
    // program may use, is refused in a unit.
    const UnitError cases[] = {
        {{{"A.pas", "unit A; interface implementation end."}},
         "program P; uses A, a;",
         "What happens here?",
         "main.pas",
         1,
         21},
        {{{"A.pas", "unit A; interface uses P; implementation"}},
         "program P; uses A;",
         "Can't use main program",
         "A.pas",
         1,
         25},
        {{{"Foo.pas", "unit Bar; interface implementation"}},
         "program P; uses Foo;",
         "FOO expected",
         "Foo.pas",
         1,
         6},
        {{{"A.pas", "unit A;\ninterface\nimplementation"}},
         "program P; uses A;",
         "Unexpected end of file",
         "A.pas",
         3,
         15},
        {{{"A.pas", "unit A; interface uses B; implementation"}},
         "program P; uses A;",
         "Unit not found B.pas. File and unit names are case sensitive!",
         "A.pas",
         1,
         25},
        {{{"A.pas", "unit A; interface\n  x implementation"}},
         "program P; uses A;",
         "Unexpected token x",
         "A.pas",
         2,
         3},
        {{{"A.pas", "unit A; interface uses B in 'b.pas'; implementation"},
          {"B.pas", "unit B; interface implementation end."}},
         "program P; uses A;",
         "Unexpected token",
         "A.pas",
         1,
         26},
    };
    for (const auto& c : cases) {
        FakeTabs tabs;
        tabs.texts = c.units;
        Outcome o = Compile(c.program + " begin end.", &tabs);
        EXPECT_EQ(o.message, c.message) << c.program;
        EXPECT_EQ(o.file, c.file) << c.program;
        EXPECT_EQ(o.line, c.line) << c.program;
        EXPECT_EQ(o.column, c.column) << c.program;
    }
}

// Gives each test a folder tree of its own on disk, with empty "lib" and "sub" folders, and
// removes it afterwards.
class DiskUnits : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test runs at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() /
               ("velkaro-driver-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run with the same process id may have left files here, which would upset the
        // tests that count or look for files.
        fs::remove_all(root);
        fs::create_directories(root / "lib");
        fs::create_directories(root / "sub");
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next compilation. An existing file is overwritten.
    void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    fs::path root;
};

TEST_F(DiskUnits, SearchOrderAndInClause) {
    Write(root / "Near.pas", "unit Near; interface implementation end.");
    // Far lies in "lib" but uses Near, which lies beside the program: the program's folder is
    // searched for the units of units too.
    Write(root / "lib" / "Far.pas", "unit Far; interface uses Near; implementation end.");
    Write(root / "sub" / "Other.pas", "unit Other; interface implementation end.");
    // The path in the "in" clause is relative to the program's folder.
    Write(root / "main.pas", "program M; uses Far, Other in 'sub/Other.pas'; begin end.");
    CompileOptions options;
    options.UnitFolders = {(root / "lib").string()};
    EXPECT_NO_THROW(CompileFile((root / "main.pas").string(), false, options));
    // No unit has been loaded under this name yet, so it has to match a file name, and there the
    // case counts.
    Write(root / "case.pas", "program M; uses near; begin end.");
    try {
        CompileFile((root / "case.pas").string(), false, options);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unit not found near.pas. File and unit names are case sensitive!");
    }
}

// The run-time units beside the executable (a build folder) come before those of the installed
// tree (../share/velkaro/units beside its bin folder), wherever that tree is; a unit in neither
// is reported with every file looked at.
TEST_F(DiskUnits, UnitsBesideTheExecutableThenInTheInstalledTree) {
    Write(root / "main.pas", "program M; uses Inst, Both; begin end.");
    fs::create_directories(root / "moved" / "share" / "velkaro" / "units");
    fs::create_directories(root / "moved" / "bin" / "units");
    Write(root / "moved" / "share" / "velkaro" / "units" / "Inst.pas",
          "unit Inst; interface implementation end.");
    // A decoy: it has the wrong unit name and is incomplete, so the compilation fails if this copy
    // is taken before the one in bin/units.
    Write(root / "moved" / "share" / "velkaro" / "units" / "Both.pas", "unit Wrong; interface");
    Write(root / "moved" / "bin" / "units" / "Both.pas",
          "unit Both; interface implementation end.");
    CompileOptions options;
    // No file is created under this name; just the folder part is needed to find the units.
    options.ExecutablePath = (root / "moved" / "bin" / "velkaro").string();
    EXPECT_NO_THROW(CompileFile((root / "main.pas").string(), false, options));

    Write(root / "missing.pas", "program M; uses Gone; begin end.");
    try {
        CompileFile((root / "missing.pas").string(), false, options);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unit not found Gone.pas. File and unit names are case sensitive!");
        ASSERT_EQ(e.Notes.size(), 1u);
        const std::string r = root.string();
        // The places appear in search order: the program's folder, the units beside the
        // executable, the installed tree.
        EXPECT_EQ(e.Notes[0].Text, "looked in " + r + "/Gone.pas, " + r +
                                       "/moved/bin/units/Gone.pas, " + r +
                                       "/moved/share/velkaro/units/Gone.pas");
    }
}

TEST_F(DiskUnits, SaveReplacesTheMovieSafely) {
    Write(root / "main.pas", "program M; begin end.");
    std::string main = (root / "main.pas").string();
    CompileFile(main, false);
    // With false as the second argument the movie is only returned, not written.
    EXPECT_FALSE(fs::exists(root / "main.swf"));
    Write(root / "main.swf", "old");
    auto result = CompileFile(main, true);
    // Without an OutputPath the movie goes beside the source, with the extension changed to swf.
    EXPECT_EQ(result.OutputFile, (root / "main.swf").string());
    std::ifstream in(root / "main.swf", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, result.Movie);

    // A target that cannot be replaced keeps what was there and leaves no temporary file.
    fs::create_directories(root / "blocked.swf" / "inside");
    CompileOptions options;
    // The target is a folder with something in it, which a file cannot be renamed onto.
    options.OutputPath = (root / "blocked.swf").string();
    try {
        CompileFile(main, true, options);
        FAIL();
    } catch (const GeneralError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file " + options.OutputPath);
    }
    EXPECT_TRUE(fs::is_directory(root / "blocked.swf" / "inside"));
    int files = 0;
    // Looks at the top level only, and folders add 0. A temporary file left behind by the failed
    // save would make the count 3.
    for (auto& entry : fs::directory_iterator(root))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2); // main.pas and main.swf
    // A missing output folder is reported, not created.
    options.OutputPath = (root / "missing" / "x.swf").string();
    try {
        CompileFile(main, true, options);
        FAIL();
    } catch (const GeneralError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file " + options.OutputPath);
        EXPECT_EQ(e.Note, options.OutputPath + ": the folder " + (root / "missing").string() +
                              " does not exist");
    }
}

// The movie is never written over a file the compilation reads, whatever name leads to it:
// the same name, another spelling, a symbolic or a hard link, a unit from disk or from a tab.
TEST_F(DiskUnits, SaveNeverReplacesASource) {
    const std::string program = "program M; uses Near; {$JPEG Photo 'photo.jpg'} begin end.";
    Write(root / "photo.jpg", std::string("\xFF\xD8\xFF\xD9", 4));
    const std::string unit = "unit Near; interface implementation end.";
    Write(root / "main.pas", program);
    Write(root / "Near.pas", unit);
    fs::create_symlink(root / "main.pas", root / "link.swf");
    fs::create_hard_link(root / "Near.pas", root / "hard.swf");
    const std::string main = (root / "main.pas").string();
    // The name through "sub/.." needs the "sub" folder that SetUp made. The hard link is a second
    // name of equal rank for Near.pas, so resolving paths cannot reveal it; the files themselves
    // must be compared. The photo counts as a source because the program's JPEG switch reads it.
    const std::string targets[] = {
        main,
        (root / "sub" / ".." / "main.pas").string(),
        (root / "link.swf").string(),
        (root / "Near.pas").string(),
        (root / "hard.swf").string(),
        (root / "photo.jpg").string(),
    };
    FakeTabs tabs;
    // The key is the full path, because FindSource compares whole names. Even when the text comes
    // from a tab, the file of that name on disk must be kept.
    tabs.texts[(root / "Near.pas").string()] = unit;
    // The casts give both elements one type, without which the type of the braced list could not
    // be deduced.
    for (const FakeTabs* sources :
         {static_cast<const FakeTabs*>(nullptr), static_cast<const FakeTabs*>(&tabs)}) {
        for (const std::string& target : targets) {
            CompileOptions options;
            options.OutputPath = target;
            options.Sources = sources;
            try {
                CompileFile(main, true, options);
                // Unlike FAIL this does not leave the function, so the remaining targets are still
                // tried.
                ADD_FAILURE() << target << " was written";
            } catch (const GeneralError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot write file " + target);
                EXPECT_NE(e.Note.find("the movie would replace"), std::string::npos) << e.Note;
            }
        }
    }
    std::ifstream mainIn(main), unitIn(root / "Near.pas");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mainIn), {}), program);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unitIn), {}), unit);
    // A rename onto the link would replace the link itself and leave main.pas intact, so comparing
    // the texts would not notice it.
    EXPECT_TRUE(fs::is_symlink(root / "link.swf"));
    // A program named like its movie cannot take the movie's default name either.
    Write(root / "game.swf", "program G; begin end.");
    // The source already ends in swf, so the default output name is the source itself.
    EXPECT_THROW(CompileFile((root / "game.swf").string(), true), GeneralError);
    // The length of the program text, 21 characters: the source was neither replaced nor cut
    // short.
    EXPECT_EQ(fs::file_size(root / "game.swf"), 21u);
}

// A folder given as the source, a missing one and an unreadable file: the name and why.
TEST_F(DiskUnits, SourceFileProblemsSayWhy) {
    Write(root / "locked.pas", "program L; begin end.");
    Write(root / "main.pas", "program M; begin end.");
    // TearDown can still delete the file, since that depends on the permissions of its folder.
    fs::permissions(root / "locked.pas", fs::perms::none);
    // The case is then given an empty note, which makes the loop skip it.
    const bool root_user = ::geteuid() == 0; // root reads whatever the permissions say
    struct Case {
        std::string path, note;
    } cases[] = {
        {(root / "sub").string(), "it is a folder"},
        {(root / "nothing.pas").string(), "no such file"},
        {(root / "main.pas" / "x.pas").string(), "a part of the path is not a folder"},
        {(root / "locked.pas").string(), root_user ? "" : "permission denied"},
    };
    for (const Case& c : cases) {
        if (c.note.empty()) continue;
        try {
            CompileFile(c.path, false);
            ADD_FAILURE() << c.path;
        } catch (const GeneralError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + c.path);
            EXPECT_EQ(e.Note, c.path + ": " + c.note);
        }
    }
}

} // namespace

// Checking compiles everything but assembles no movie; its errors are those of a compile.
TEST(Driver, CheckOnlyMakesNoMovie) {
    velkaro::CompileOptions check;
    check.CheckOnly = true;
    const std::string program =
        "program P;\nvar x: Integer;\nbegin\n  x := 1;\n  trace('xy');\nend.\n";
    // The same text without CheckOnly gives a movie, which shows that the empty result comes from
    // the option.
    EXPECT_TRUE(velkaro::CompileText("p.pas", program, false, check).Movie.empty());
    EXPECT_FALSE(velkaro::CompileText("p.pas", program, false).Movie.empty());
    // The undeclared y stands in the program's body, so checking must go through the statements,
    // not just the declarations.
    EXPECT_THROW(
        velkaro::CompileText("p.pas", "program P;\nbegin\n  y := 1;\nend.\n", false, check),
        velkaro::CompilerException);
}
