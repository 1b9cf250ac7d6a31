// The query entries: each compiles the editor's text up to the place it asks about, ended by
// the mark, with a probe that takes what the compiler knows there (compiler/QueryProbe.cpp),
// then adds what the sources say about the declarations found: their comments and their text.
#include "compiler/Query.h"

#include "compiler/Characters.h"
#include "compiler/Compiler.h"
#include "compiler/Files.h"
#include "compiler/QueryProbe.h"

#include <algorithm>
#include <map>

namespace velkaro {

namespace {

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Blanks, tabs and line ends run together as one blank.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The texts of the sources the answers name: the queried file as the editor has it, the other
// tabs, the files on disk; each read once.
class SourceTexts {
  public:
    explicit SourceTexts(const QueryInput& input) : input_(input) {}

    const std::vector<std::string>& Lines(const std::string& fileName) {
        if (fileName == input_.FileName) return input_.Lines;
        auto [it, added] = texts_.try_emplace(fileName);
        if (!added) return it->second;
        std::string text;
        try {
            if (auto provider = input_.Options.Sources
                                    ? input_.Options.Sources->FindSource(fileName)
                                    : nullptr) {
                for (std::string_view block = provider->ReadBlock(); !block.empty();
                     block = provider->ReadBlock())
                    text += block;
            } else {
                std::string why;
                if (!ReadWholeFile(fileName, text, why)) text.clear();
            }
        } catch (const std::exception&) {
            text.clear();
        }
        it->second = SplitLines(text);
        return it->second;
    }

    // A text taken from a file's lines (a comment, a declaration) as UTF-8, the encoding the
    // answers are in: a Windows-1252 file's characters are converted, or an editor would show
    // bytes that are no characters.
    std::string InUtf8(const std::string& fileName, std::string text) {
        if (std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return text;
        auto [it, added] = encodings_.try_emplace(fileName, SourceEncoding::Utf8);
        if (added) {
            Utf8Check check;
            for (const std::string& line : Lines(fileName)) {
                check.Feed(line);
                check.Feed("\n");
            }
            if (!check.Valid()) it->second = SourceEncoding::Windows1252;
        }
        return it->second == SourceEncoding::Windows1252 ? Windows1252ToUtf8(text) : text;
    }

  private:
    const QueryInput& input_;
    std::map<std::string, std::vector<std::string>> texts_;
    std::map<std::string, SourceEncoding> encodings_;
};

// The comment that ends on the line just above a declaration ({ }, (* *) or // lines), as one
// line; a comment that shares its lines with code does not count.
std::string CommentAbove(const std::vector<std::string>& lines, int line) {
    int above = line - 2; // index of the line above
    if (above < 0 || above >= static_cast<int>(lines.size())) return std::string();
    std::string last = Trimmed(lines[above]);
    if (last.rfind("//", 0) == 0) {
        std::vector<std::string> parts;
        for (int i = above; i >= 0; --i) {
            std::string text = Trimmed(lines[i]);
            if (text.rfind("//", 0) != 0) break;
            parts.insert(parts.begin(), text.substr(2));
        }
        std::string joined;
        for (const auto& part : parts)
            joined += part + " ";
        return OneLine(joined);
    }
    for (const auto& [open, close] :
         {std::pair<std::string, std::string>{"{", "}"}, {"(*", "*)"}}) {
        if (last.size() < close.size() ||
            last.compare(last.size() - close.size(), close.size(), close))
            continue;
        std::string text;
        for (int i = above; i >= 0 && above - i < 40; --i) {
            std::string part = Trimmed(lines[i]);
            text = part + "\n" + text;
            const size_t start = part.find(open);
            if (start == std::string::npos) continue;
            if (start != 0) return std::string(); // code before the comment
            if (open == "{" && part.size() > 1 && part[1] == '$') return std::string(); // directive
            const size_t body = open.size();
            const size_t end = text.rfind(close);
            return OneLine(text.substr(body, end - body));
        }
    }
    return std::string();
}

// The keyword a hover puts before a declaration's text taken from the name on.
std::string DeclarationWord(const Candidate& c) {
    switch (c.Kind) {
    case CandidateKind::Variable: return "var ";
    case CandidateKind::Constant: return "const ";
    case CandidateKind::Property: return "property ";
    case CandidateKind::Constructor: return "constructor ";
    case CandidateKind::Routine:
    case CandidateKind::Method:
        return c.Detail.rfind("function", 0) == 0 ? "function " : "procedure ";
    case CandidateKind::Class:
    case CandidateKind::Type: return "type ";
    default: return std::string();
    }
}

// The declaration as written: from its name to the ';' that ends it (or the ')' that ends a
// parameter list), over a few lines at most; a class heading is its line.
std::string DeclarationText(const std::vector<std::string>& lines, const Candidate& c) {
    if (c.Place.Line < 1 || c.Place.Line > static_cast<int>(lines.size())) return std::string();
    std::string text;
    int depth = 0;
    const int last = std::min<int>(static_cast<int>(lines.size()), c.Place.Line + 3);
    for (int l = c.Place.Line; l <= last; ++l) {
        const std::string& source = lines[l - 1];
        size_t i = l == c.Place.Line ? std::min<size_t>(source.size(), c.Place.Column - 1) : 0;
        for (; i < source.size(); ++i) {
            const char ch = source[i];
            if (ch == '(' || ch == '[') ++depth;
            if (ch == ')' || ch == ']') {
                if (--depth < 0) return DeclarationWord(c) + OneLine(text);
            }
            if (ch == ';' && depth <= 0) return DeclarationWord(c) + OneLine(text);
            if (ch == '{' || (ch == '/' && i + 1 < source.size() && source[i + 1] == '/')) break;
            text += ch;
        }
        if (c.Kind == CandidateKind::Class) break;
        text += ' ';
    }
    return DeclarationWord(c) + OneLine(text);
}

// The word of a line around a byte column (from 1): its start (from 0) and length.
std::pair<size_t, size_t> WordAround(const std::string& line, int column) {
    size_t at = static_cast<size_t>(std::clamp(column, 1, static_cast<int>(line.size()) + 1) - 1);
    size_t start = at;
    while (start > 0 && IsWordChar(line[start - 1]))
        --start;
    size_t end = at;
    while (end < line.size() && IsWordChar(line[end]))
        ++end;
    return {start, end - start};
}

// The text a query compiles: the lines before the place's line, that line up to the byte
// offset, and the mark.
std::string TextUpTo(const std::vector<std::string>& lines, int line, size_t offset) {
    std::string text;
    for (int i = 0; i + 1 < line; ++i) {
        text += lines[static_cast<size_t>(i)];
        text += "\r\n";
    }
    text.append(lines[static_cast<size_t>(line - 1)], 0, offset);
    text += QueryMarkCharacter;
    return text;
}

// Compiles text as the queried file with the probe watching; then hands the compilation, still
// whole, to `done` (the symbols it built live as long as it does).
template <class Done>
void RunQuery(const QueryInput& input, std::string text, QueryProbe& probe, Done done) {
    CompileOptions options = input.Options;
    options.CheckOnly = true;
    options.OutputPath.clear();
    Compilation compilation(options);
    compilation.SourcePath = FolderOf(input.FileName);
    compilation.Query = &probe;
    std::unique_ptr<TIDECompiler> main;
    try {
        main = std::make_unique<TIDECompiler>(
            compilation, std::make_unique<TStringProvider>(input.FileName, std::move(text)));
        probe.Target = main.get();
        main->Compile();
    } catch (const std::exception&) {
        // the end of the query's text, an error after or before the place: the probe has it
    }
    if (!main) return;
    probe.Ended(*main);
    done(compilation, *main);
}

// How many lines with an error before the place a query takes out, one after the other.
constexpr int LinesTakenOut = 3;

// Blanks the line of an error (from 1) when it is before `before` and not blank yet; false when
// there is nothing to take out.
bool TakeOut(std::vector<std::string>& taken, const std::vector<std::string>*& lines,
             const QueryInput& input, int error, int before) {
    if (error < 1 || error >= before || error > static_cast<int>(lines->size())) return false;
    const std::string& line = (*lines)[static_cast<size_t>(error - 1)];
    if (line.find_first_not_of(" \t") == std::string::npos) return false;
    if (taken.empty()) taken = input.Lines;
    taken[static_cast<size_t>(error - 1)].assign(line.size(), ' ');
    lines = &taken;
    return true;
}

// Compiles the text up to a place (the offset on the input's line) with a new probe. When an
// error on an earlier line stopped the compilation before the place, that line is blanked (so
// the lines keep their numbers) and the text compiled again, a few times over: a statement left
// unfinished above the place does not hide what is known at it. Without a try that gets there,
// the first one's probe tells what was known where it stopped.
template <class MakeProbe>
std::unique_ptr<QueryProbe> ProbeUpTo(const QueryInput& input, size_t offset, MakeProbe make) {
    std::vector<std::string> taken; // the lines with the errors blanked, once there is one
    const std::vector<std::string>* lines = &input.Lines;
    std::unique_ptr<QueryProbe> first;
    for (int attempt = 0; attempt <= LinesTakenOut; ++attempt) {
        std::unique_ptr<QueryProbe> probe = make();
        RunQuery(input, TextUpTo(*lines, input.Line, offset), *probe,
                 [](const Compilation&, const TCompiler&) {});
        if (probe->Reached || probe->InsideToken || probe->Found) return probe;
        const int error = probe->ErrorLine;
        if (!first) first = std::move(probe);
        if (!TakeOut(taken, lines, input, error, input.Line)) break;
    }
    return first;
}

bool PlaceInside(const QueryInput& input) {
    return input.Line >= 1 && input.Line <= static_cast<int>(input.Lines.size());
}

void AddComments(SourceTexts& texts, Candidate& c) {
    if (c.Place.FileName.empty() || !c.Comment.empty()) return;
    c.Comment =
        texts.InUtf8(c.Place.FileName, CommentAbove(texts.Lines(c.Place.FileName), c.Place.Line));
}

} // namespace

Completion CompleteAt(const QueryInput& input) {
    Completion completion;
    if (!PlaceInside(input)) return completion;
    const std::string& line = input.Lines[static_cast<size_t>(input.Line - 1)];
    const size_t at = static_cast<size_t>(std::clamp(input.Column, 1, int(line.size()) + 1) - 1);
    size_t start = at;
    while (start > 0 && IsWordChar(line[start - 1]))
        --start;
    const std::string prefix = line.substr(start, at - start);
    if (!prefix.empty() && IsDigit(prefix[0])) return completion; // a number
    auto probe = ProbeUpTo(input, start, [] {
        return std::make_unique<QueryProbe>(QueryProbe::Want::Names, std::string(), SourcePlace());
    });
    completion = std::move(probe->Names);
    completion.Prefix = prefix;
    SourceTexts texts(input);
    for (Candidate& c : completion.Candidates)
        AddComments(texts, c);
    return completion;
}

std::optional<CallSignature> SignatureAt(const QueryInput& input) {
    if (!PlaceInside(input)) return std::nullopt;
    const std::string& line = input.Lines[static_cast<size_t>(input.Line - 1)];
    auto [start, length] = WordAround(line, input.Column);
    const size_t at = static_cast<size_t>(std::clamp(input.Column, 1, int(line.size()) + 1) - 1);
    if (at < start + length) length = at - start; // the word's part before the place
    auto probe = ProbeUpTo(input, start, [] {
        return std::make_unique<QueryProbe>(QueryProbe::Want::Signature, std::string(),
                                            SourcePlace());
    });
    if (!probe->Reached || !probe->Call) return std::nullopt;
    CallSignature call = std::move(*probe->Call);
    if (probe->Found && !probe->Found->Place.FileName.empty()) {
        SourceTexts texts(input);
        const std::string& file = probe->Found->Place.FileName;
        call.Comment =
            texts.InUtf8(file, CommentAbove(texts.Lines(file), probe->Found->Place.Line));
    }
    return call;
}

std::optional<Declaration> DeclarationAt(const QueryInput& input) {
    if (!PlaceInside(input)) return std::nullopt;
    const std::string& line = input.Lines[static_cast<size_t>(input.Line - 1)];
    auto [start, length] = WordAround(line, input.Column);
    if (length == 0 || IsDigit(line[start])) return std::nullopt;
    const std::string word = line.substr(start, length);
    const SourcePlace wordPlace{input.FileName, input.Line, static_cast<int>(start) + 1};

    // What the word stands for where it is written: a member after a dot, else what the lexer
    // finds for it in the scopes open there.
    auto resolve = ProbeUpTo(input, start, [&] {
        return std::make_unique<QueryProbe>(QueryProbe::Want::Word, UpperCased(word),
                                            SourcePlace());
    });
    std::optional<Candidate> found = resolve->Found;
    if (!resolve->InMembers) {
        // The word may be the name a declaration gives: its symbol is made once the compiler
        // has read the name (a class's at CLASS), within the line.
        auto declared = ProbeUpTo(input, line.size(), [&] {
            return std::make_unique<QueryProbe>(QueryProbe::Want::Declared, std::string(),
                                                wordPlace);
        });
        if (declared->Found) found = declared->Found;
    }
    if (!found) return std::nullopt;
    Declaration declaration;
    declaration.Symbol = std::move(*found);
    declaration.WordStart = wordPlace;
    declaration.WordLength = static_cast<int>(length);
    SourceTexts texts(input);
    AddComments(texts, declaration.Symbol);
    if (const std::string& file = declaration.Symbol.Place.FileName; !file.empty())
        declaration.Text =
            texts.InUtf8(file, DeclarationText(texts.Lines(file), declaration.Symbol));
    else if (declaration.Symbol.Kind == CandidateKind::Keyword ||
             declaration.Symbol.Kind == CandidateKind::Routine)
        declaration.Text = declaration.Symbol.Detail; // a built-in routine: its parameters
    return declaration;
}

std::vector<OutlineEntry> OutlineOf(const QueryInput& input) {
    std::vector<OutlineEntry> outline;
    // The whole file; a line with an error is taken out and the file compiled again, a few
    // times over, so that one mistake does not hide the declarations after it.
    std::vector<std::string> taken;
    const std::vector<std::string>* lines = &input.Lines;
    for (int attempt = 0; attempt <= LinesTakenOut; ++attempt) {
        std::string text;
        for (const std::string& line : *lines) {
            text += line;
            text += "\r\n";
        }
        std::vector<OutlineEntry> found;
        QueryProbe probe(QueryProbe::Want::Declared, std::string(), SourcePlace());
        RunQuery(input, std::move(text), probe, [&](const Compilation& c, const TCompiler& main) {
            auto mine = [&](const TSymbol* s) {
                return s->DeclFile == main.FileIndex && s->DeclLine > 0;
            };
            for (const TSymbol* s = c.Symbols; s; s = s->Next) {
                if (!mine(s) || s->Name.empty()) continue;
                OutlineEntry entry;
                entry.Symbol = QueryProbe::CandidateFor(c, s);
                if (auto cls = As<TClass>(s))
                    for (const TSymbol* m = cls->Members; m; m = m->Next)
                        if (mine(m) && !m->Name.empty() && m->Name != "[]") {
                            OutlineEntry member;
                            member.Symbol = QueryProbe::CandidateFor(c, m);
                            entry.Members.push_back(std::move(member));
                        }
                found.push_back(std::move(entry));
            }
        });
        if (found.size() >= outline.size()) outline = std::move(found);
        const int end = static_cast<int>(lines->size()) + 1;
        if (!TakeOut(taken, lines, input, probe.ErrorLine, end)) break;
    }
    auto earlier = [](const OutlineEntry& a, const OutlineEntry& b) {
        return std::pair(a.Symbol.Place.Line, a.Symbol.Place.Column) <
               std::pair(b.Symbol.Place.Line, b.Symbol.Place.Column);
    };
    std::sort(outline.begin(), outline.end(), earlier);
    SourceTexts texts(input);
    for (OutlineEntry& entry : outline) {
        std::sort(entry.Members.begin(), entry.Members.end(), earlier);
        AddComments(texts, entry.Symbol);
        for (OutlineEntry& member : entry.Members)
            AddComments(texts, member.Symbol);
    }
    return outline;
}

} // namespace velkaro
