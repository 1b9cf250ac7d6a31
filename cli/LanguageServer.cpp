/*
 * Serves the language server protocol: RunServer reads a message, Handle checks its envelope, and
 * Dispatch passes it to the member for its method. Notifications about documents and folders
 * change the server's state and set dirty_; compiling waits for Idle, which RunServer calls once
 * no further message is pending. Diagnose then compiles each open document and compares the
 * outcome with published_, so that the client hears of changes alone. The compiler counts lines
 * and byte columns from 1 and the protocol counts lines and UTF-16 units from 0; PlaceOf and
 * Position translate between them. Options names the server as the compiler's source provider, so
 * unsaved text is what gets compiled.
 */
#include "cli/LanguageServer.h"

#include "cli/LspText.h"
#include "cli/LspTransport.h"
#include "compiler/Diagnostics.h"
#include "compiler/Files.h"
#include "compiler/Query.h"

#include <csignal>
#include <filesystem>
#include <tuple>

namespace velkaro::lsp {

namespace {

namespace fs = std::filesystem;

// The protocol's error codes.
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
// This code belongs to the language server protocol itself; the ones above it are those of
// JSON-RPC 2.0.
constexpr int ServerNotInitialized = -32002;

// Parameters the protocol does not allow: the request is answered with InvalidParams.
struct BadParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A request of a method the server does not have: MethodNotFound.
struct UnknownMethod {};

// The answer refers into the object, so the object must outlive it. Throwing BadParams lets the
// callers read nested parameters without checks of their own: Handle turns it into an error answer
// for a request, or a log line for a notification.
const Json& Member(const Json& object, const char* key) {
    if (!object.is_object()) throw BadParams(std::string("an object with ") + key + " expected");
    auto it = object.find(key);
    if (it == object.end()) throw BadParams(std::string(key) + " is missing");
    return *it;
}

std::string StringMember(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    if (!value.is_string()) throw BadParams(std::string(key) + " is not a string");
    return value.get<std::string>();
}

// Fractions are refused, not rounded: 3.0 is a floating-point number to the JSON library and
// throws here.
long long IntegerMember(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    if (!value.is_number_integer() && !value.is_number_unsigned())
        throw BadParams(std::string(key) + " is not an integer");
    // The parser keeps non-negative numbers as unsigned, and one above the long long range would
    // turn negative in the conversion below. The limit of 2 to the power 62 stays well inside that
    // range.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > (1ull << 62))
        throw BadParams(std::string(key) + " is too large");
    return value.get<long long>();
}

// The protocol's completion item kinds.
int CompletionKind(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::Keyword: return 14;
    case CandidateKind::Variable:
    case CandidateKind::Parameter: return 6;
    case CandidateKind::Field: return 5;
    case CandidateKind::Constant: return 21;
    case CandidateKind::Property: return 10;
    case CandidateKind::Routine: return 3;
    case CandidateKind::Method: return 2;
    case CandidateKind::Constructor: return 4;
    case CandidateKind::Class: return 7;
    case CandidateKind::Type: return 22;
    }
    // For a kind the switch does not name: 1 is the protocol's plain text.
    return 1;
}

// The protocol's symbol kinds.
int SymbolKindOf(CandidateKind kind) {
    // These numbers come from another list than the completion kinds, so the two tables cannot be
    // shared: a field is 5 there and 8 here.
    switch (kind) {
    case CandidateKind::Variable:
    case CandidateKind::Parameter: return 13;
    case CandidateKind::Field: return 8;
    case CandidateKind::Constant: return 14;
    case CandidateKind::Property: return 7;
    case CandidateKind::Routine: return 12;
    case CandidateKind::Method: return 6;
    case CandidateKind::Constructor: return 9;
    case CandidateKind::Class: return 5;
    case CandidateKind::Type: return 26;
    case CandidateKind::Keyword: break;
    }
    // A keyword ends here too and counts as a variable, 13, since the answer must be some valid
    // symbol kind.
    return 13;
}

// Changes ASCII letters alone. Other bytes stay as they are, so the length and every byte offset
// are kept in either source encoding, whatever the locale.
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// ASCII only: a byte of an accented letter ends a word. Plain comparisons also avoid passing a
// negative char to the functions of cctype.
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where a uses clause of a text names a unit (its file's stem): line and column from 1 and the
// name's length; the text's start, without a length, when no uses clause names it (the error
// is in a unit that a unit uses). Comments and strings are passed over: a comment that speaks
// of the unit is not where the program names it.
std::tuple<int, int, int> UnitNamePlace(const std::vector<std::string>& lines,
                                        const std::string& stem) {
    const std::string unit = Lowered(stem);
    // Declared outside the loops because a brace or parenthesis-star comment may run over several
    // lines. A string and a double-slash comment end with their line and need no state.
    enum class In { Code, Brace, Paren } in = In::Code;
    bool inUses = false;
    std::tuple<int, int, int> named{1, 1, 0}; // the last unit name of the uses clause
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& text = lines[l];
        for (size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (in == In::Brace) {
                in = c == '}' ? In::Code : in;
                ++i;
            } else if (in == In::Paren) {
                // Closing takes two characters: one step here and one below. The bound check keeps
                // a star at the line's end from reading past it.
                if (c == '*' && i + 1 < text.size() && text[i + 1] == ')') in = In::Code, ++i;
                ++i;
            } else if (c == '{') {
                in = In::Brace, ++i;
            } else if (c == '(' && i + 1 < text.size() && text[i + 1] == '*') {
                in = In::Paren, i += 2;
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                // Leaves the rest of this line; the scan goes on with the next one, still in code.
                break;
            } else if (c == '\'' || c == '"') {
                // uses Name in 'folder/file.pas': the unit is named before its file
                const size_t end = text.find(c, i + 1);
                // A string without its closing quote gives an empty file name, and the rest of its
                // line is passed over.
                const std::string file =
                    text.substr(i + 1, end == std::string::npos ? 0 : end - i - 1);
                if (inUses && std::get<2>(named) > 0 &&
                    Lowered(fs::path(file).stem().string()) == unit)
                    return named;
                i = end == std::string::npos ? text.size() : end + 1;
            } else if (IsWordChar(c)) {
                size_t end = i;
                while (end < text.size() && IsWordChar(text[end]))
                    ++end;
                const std::string word = Lowered(text.substr(i, end - i));
                const std::tuple<int, int, int> here{
                    static_cast<int>(l) + 1, static_cast<int>(i) + 1, static_cast<int>(end - i)};
                // The word "in" must not become the last name, or a file string after it would be
                // reported at "in" and not at the unit before it.
                if (word == "uses")
                    inUses = true;
                else if (inUses && word == unit)
                    return here;
                else if (inUses && word != "in")
                    named = here;
                i = end;
            } else {
                // The semicolon closes the clause, so the same word later in the program is not
                // taken for the unit's name. A text may have several uses clauses, and each one
                // opens the search again.
                if (c == ';') inUses = false;
                ++i;
            }
        }
    }
    // Column 1 with length 0 is an empty range at the top, which Diagnose can still publish.
    return {1, 1, 0};
}

// The same file, however the two names spell it.
bool SamePath(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    // Comparing normal forms needs no file on disk: a/../b.pas and b.pas agree here even for a
    // document that was never saved. SameFile is asked last, when the spelling settles nothing.
    const fs::path x = fs::absolute(a, ec).lexically_normal();
    const fs::path y = fs::absolute(b, ec).lexically_normal();
    return x == y || SameFile(a, b);
}

} // namespace

Server::Server(int out, ServerOptions options) : out_(out), options_(std::move(options)) {}

void Server::Send(const Json& message) {
    // After one failed write nothing more is tried. Setting ended_ below makes the loop in
    // RunServer stop, so a vanished client ends the server.
    if (outputGone_) return;
    // The replace handler puts a substitute character for bytes that are not UTF-8; the default
    // handler would throw. Texts taken from source files can hold such bytes.
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!WriteMessage(out_, body)) {
        outputGone_ = true;
        ended_ = true;
    }
}

void Server::Respond(const Json& id, Json result) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::Fail(const Json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::Notify(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void Server::Log(const std::string& message) {
    // Type 1 is the protocol's error level. Problems with notifications are told this way, because
    // a notification has no id to answer to.
    Notify("window/logMessage", {{"type", 1}, {"message", message}});
}

void Server::Malformed(const std::string& problem) {
    // No id could be read from such a message, and JSON-RPC asks for a null id in that case.
    Fail(nullptr, ParseError, "Parse error: " + problem);
}

// The checks run from the outside in, so that each failure is answered with as much as is known by
// then: a null id until the id is read, its own id afterwards. From the version check on, a
// message without an id never gets an answer, as the protocol demands for notifications.
void Server::Handle(const std::string& body) {
    Json message;
    try {
        message = Json::parse(body);
    } catch (const Json::exception& e) {
        return Fail(nullptr, ParseError, std::string("Parse error: ") + e.what());
    }
    if (!message.is_object())
        return Fail(nullptr, InvalidRequest, "Invalid request: a message is a JSON object");
    // An id decides between request and notification. An explicit null id is not taken as absent:
    // it fails the type check and is answered as an invalid request.
    const auto idIt = message.find("id");
    const bool hasId = idIt != message.end();
    Json id = nullptr;
    if (hasId) {
        if (!idIt->is_string() && !idIt->is_number_integer() && !idIt->is_number_unsigned())
            return Fail(nullptr, InvalidRequest, "Invalid request: id is a number or a string");
        id = *idIt;
    }
    const auto methodIt = message.find("method");
    if (methodIt == message.end()) {
        // a response to a request of ours (we send none): nothing to do
        if (hasId && (message.contains("result") || message.contains("error"))) return;
        return Fail(id, InvalidRequest, "Invalid request: no method");
    }
    if (!methodIt->is_string())
        return Fail(id, InvalidRequest, "Invalid request: method is no string");
    const std::string method = methodIt->get<std::string>();
    // A missing version reads as null, which differs from "2.0" as well.
    if (message.value("jsonrpc", Json()) != "2.0") {
        if (hasId) Fail(id, InvalidRequest, "Invalid request: jsonrpc must be \"2.0\"");
        return;
    }
    // Methods without parameters may leave them out. The empty object then lets Member name the
    // first missing key.
    const Json params = message.value("params", Json::object());

    // Tested before the initialization check, so that a client can end a server it never
    // initialized.
    if (method == "exit") {
        ended_ = true;
        return;
    }
    if (!initialized_ && method != "initialize") {
        if (hasId) Fail(id, ServerNotInitialized, "The server is not initialized yet");
        return;
    }
    // Requests are refused after shutdown, but notifications still pass; exit was dealt with
    // above.
    if (shutdown_ && hasId)
        return Fail(id, InvalidRequest, "Invalid request: the server is shutting down");
    // The order of the handlers matters: BadParams and the JSON exceptions both derive from
    // std::exception, so the general handler must come last or they would be answered as internal
    // errors. UnknownMethod derives from nothing and needs a handler of its own. JSON exceptions
    // count as bad parameters because they arise when a value has another type than the code
    // reads.
    try {
        Json result = Dispatch(method, params);
        if (hasId) Respond(id, std::move(result));
    } catch (const BadParams& e) {
        if (hasId)
            Fail(id, InvalidParams, std::string("Invalid params: ") + e.what());
        else
            Log(method + ": " + e.what());
    } catch (const Json::exception& e) {
        if (hasId)
            Fail(id, InvalidParams, std::string("Invalid params: ") + e.what());
        else
            Log(method + ": " + e.what());
    } catch (const UnknownMethod&) {
        if (hasId) Fail(id, MethodNotFound, "Method not found: " + method);
    } catch (const std::exception& e) {
        if (hasId)
            Fail(id, InternalError, std::string("Internal error: ") + e.what());
        else
            Log(method + ": " + e.what());
    }
}

// Requests answer their result; notifications answer nothing. An unknown method is
// UnknownMethod: a request of it gets MethodNotFound, a notification of it is dropped.
Json Server::Dispatch(const std::string& method, const Json& params) {
    if (method == "initialize") {
        // A second initialize is answered with InvalidParams and leaves the folders and the
        // client's abilities as the first one set them.
        if (initialized_) throw BadParams("initialize was received already");
        return Initialize(params);
    }
    if (method == "initialized") return nullptr;
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    // The comma runs the handler and then yields null, the result to send should the client have
    // given the notification an id.
    if (method == "textDocument/didOpen") return DidOpen(params), nullptr;
    if (method == "textDocument/didChange") return DidChange(params), nullptr;
    if (method == "textDocument/didClose") return DidClose(params), nullptr;
    if (method == "textDocument/didSave") return DidSave(params), nullptr;
    if (method == "workspace/didChangeWorkspaceFolders") return WorkspaceFolders(params), nullptr;
    if (method == "textDocument/completion") return Completion(params);
    if (method == "textDocument/signatureHelp") return SignatureHelp(params);
    if (method == "textDocument/definition" || method == "textDocument/declaration")
        return Definition(params);
    if (method == "textDocument/hover") return Hover(params);
    if (method == "textDocument/documentSymbol") return DocumentSymbols(params);
    if (method.rfind("$/", 0) == 0) return nullptr; // optional notifications
    throw UnknownMethod();
}

Json Server::Initialize(const Json& params) {
    if (!params.is_object()) throw BadParams("initialize takes an object");
    // Adds a folder when its URI gives a path; anything else is passed over, so that an odd entry
    // does not fail the whole initialization.
    auto folder = [&](const Json& uri) {
        if (!uri.is_string()) return;
        std::string path = UriToPath(uri.get<std::string>());
        if (!path.empty()) workspaceFolders_.push_back(path);
    };
    if (auto it = params.find("workspaceFolders"); it != params.end() && it->is_array())
        for (const Json& f : *it)
            if (f.is_object() && f.contains("uri")) folder(f["uri"]);
    // The older rootUri and then rootPath count only while no folder was found, so a client that
    // sends all three does not get its root listed twice.
    if (workspaceFolders_.empty()) {
        if (auto it = params.find("rootUri"); it != params.end()) folder(*it);
        if (auto it = params.find("rootPath"); workspaceFolders_.empty() && it != params.end() &&
                                               it->is_string() && !it->get<std::string>().empty())
            workspaceFolders_.push_back(it->get<std::string>());
    }
    const Json capabilities = params.value("capabilities", Json::object());
    // When capabilities is no object this is null, and the block below is skipped: the client then
    // gets flat symbols and plain text.
    const Json textDocument =
        capabilities.is_object() ? capabilities.value("textDocument", Json::object()) : Json();
    if (textDocument.is_object()) {
        const Json symbols = textDocument.value("documentSymbol", Json::object());
        hierarchical_ =
            symbols.is_object() && symbols.value("hierarchicalDocumentSymbolSupport", false);
        const Json hover = textDocument.value("hover", Json::object());
        if (hover.is_object() && hover.contains("contentFormat") &&
            hover["contentFormat"].is_array())
            for (const Json& f : hover["contentFormat"])
                if (f == "markdown") markdown_ = true;
    }
    // Set after the parameters have been read: an initialize that throws leaves the server
    // uninitialized, and the client may send another.
    initialized_ = true;
    // Sync kind 1 asks for the whole text with each change. The encoding named here is the one
    // ByteColumn and Utf16Offset are used for, so the two must change together.
    return {
        {"capabilities",
         {{"positionEncoding", "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
          {"completionProvider", {{"triggerCharacters", {"."}}, {"resolveProvider", false}}},
          {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
          {"definitionProvider", true},
          {"declarationProvider", true},
          {"hoverProvider", true},
          {"documentSymbolProvider", true},
          {"workspace",
           {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}}}},
        {"serverInfo", {{"name", "velkaro"}, {"version", VELKARO_VERSION}}},
    };
}

void Server::WorkspaceFolders(const Json& params) {
    // Entries without a usable URI are skipped. A removed folder is found by its path text, which
    // matches because UriToPath made the stored one too.
    const Json& event = Member(params, "event");
    auto paths = [&](const char* key) {
        std::vector<std::string> found;
        if (auto it = event.find(key); it != event.end() && it->is_array())
            for (const Json& f : *it)
                if (f.is_object() && f.contains("uri") && f["uri"].is_string())
                    found.push_back(UriToPath(f["uri"].get<std::string>()));
        return found;
    };
    // Removal comes first, so a folder named in both lists stays, now at the end of the list.
    for (const std::string& removed : paths("removed"))
        std::erase(workspaceFolders_, removed);
    for (const std::string& added : paths("added"))
        if (!added.empty()) workspaceFolders_.push_back(added);
    // Units may be found in other folders now, so every open document has to be compiled again,
    // though no text has changed.
    dirty_ = true;
}

namespace {

// Whether a file on disk is in Windows-1252: its bytes are no UTF-8 (the compiler's rule).
bool FileIsWindows1252(const std::string& path) {
    std::string text, why;
    // A file that cannot be read counts as not Windows-1252, so a document not yet on disk is kept
    // in UTF-8.
    return ReadWholeFile(path, text, why) && EncodingOf(text) == SourceEncoding::Windows1252;
}

// The text of a document in UTF-8, as the client has it.
std::string Utf8Of(const Server::Text& text) {
    std::string joined;
    // The breaks go between the lines, not after the last, so that splitting the text again does
    // not add a line.
    for (size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += text.encoding == SourceEncoding::Utf8 ? text.lines[i]
                                                        : Windows1252ToUtf8(text.lines[i]);
    }
    return joined;
}

} // namespace

// The client sends UTF-8. A file that is in Windows-1252 on disk is compiled in its bytes, as
// velkaro compile and the editor read it ('é' is one character there, so a Char), unless the
// text now holds a character the code page lacks.
void Server::SetText(Document& document, const std::string& text) {
    std::optional<std::string> bytes;
    // The windows1252 flag tells how the file is on disk, text.encoding how the lines are held
    // now. The flag stays set when the conversion fails, so a later whole text that fits the code
    // page again goes back to its bytes.
    if (document.windows1252) bytes = Utf8ToWindows1252(text);
    document.text.lines = SplitLines(bytes ? *bytes : text);
    document.text.encoding = bytes ? SourceEncoding::Windows1252 : SourceEncoding::Utf8;
}

void Server::DidOpen(const Json& params) {
    const Json& item = Member(params, "textDocument");
    Document document;
    document.uri = StringMember(item, "uri");
    document.path = UriToPath(document.uri);
    // A URI that names no file, such as that of an unsaved document, stands as its own path;
    // DidSave recognises such a document by the two being equal.
    if (document.path.empty())
        document.path = document.uri;
    else
        document.windows1252 = FileIsWindows1252(document.path);
    SetText(document, StringMember(item, "text"));
    if (item.contains("version") && item["version"].is_number_integer())
        document.version = item["version"].get<long long>();
    // Opening a URI again replaces the earlier document whole. The key is copied into the map
    // before the assignment moves the document's fields out.
    documents_[document.uri] = std::move(document);
    dirty_ = true;
}

// The file was written: its encoding on disk is looked at again.
void Server::DidSave(const Json& params) {
    Document& document = Open(params);
    // The text goes through UTF-8, the form SetText expects. The stored lines may be Windows-1252
    // bytes and would be misread if they were handed over as they are.
    const std::string text = Utf8Of(document.text);
    document.windows1252 = document.path != document.uri && FileIsWindows1252(document.path);
    SetText(document, text);
    dirty_ = true;
}

void Server::DidChange(const Json& params) {
    Document& document = Open(params);
    const Json& changes = Member(params, "contentChanges");
    if (!changes.is_array()) throw BadParams("contentChanges is not an array");
    // The changes apply in order: the positions of each one refer to the text that the ones before
    // it left.
    for (const Json& change : changes) {
        std::string text = StringMember(change, "text");
        if (!change.contains("range")) {
            SetText(document, text);
            continue;
        }
        // A change of a range (a client that sends them although the server asked for whole
        // texts): the text between the two positions is replaced.
        std::vector<std::string>& lines = document.text.lines;
        if (document.text.encoding == SourceEncoding::Windows1252) {
            if (std::optional<std::string> bytes = Utf8ToWindows1252(text))
                text = *bytes;
            else
                SetText(document, Utf8Of(document.text)); // now in UTF-8, as the editor saves it
        }
        const SourceEncoding encoding = document.text.encoding;
        const Json& range = Member(change, "range");
        auto offset = [&](const Json& position) {
            const long long line = IntegerMember(position, "line");
            const long long character = IntegerMember(position, "character");
            // Refused rather than clamped, unlike a character past the line's end: a line that
            // does not exist shows that client and server no longer hold the same text.
            if (line < 0 || character < 0 || line >= static_cast<long long>(lines.size()))
                throw BadParams("a change's range is outside the document");
            const std::string& text = lines[static_cast<size_t>(line)];
            // The cap comes before the narrowing to int: 4294967297 would otherwise wrap to 1 and
            // point into the line, while 1073741824 still lies past its end. ByteColumn counts
            // from 1, hence the subtraction below.
            const int column =
                ByteColumn(text, static_cast<int>(std::min(character, 1ll << 30)), encoding);
            return std::pair<size_t, size_t>(static_cast<size_t>(line), size_t(column - 1));
        };
        auto [startLine, startColumn] = offset(Member(range, "start"));
        auto [endLine, endColumn] = offset(Member(range, "end"));
        // Pairs compare by line first, then by column. A reversed range must not reach the erase
        // below, whose iterators would then run backwards.
        if (std::pair(endLine, endColumn) < std::pair(startLine, startColumn))
            throw BadParams("a change's range ends before it starts");
        // Joins what stays of the first and last line with the new text. For the lines "abc" and
        // "def", a change from 0:1 to 1:2 with the text "X" gives "a" + "X" + "f", and the one
        // line "aXf" takes the place of both.
        std::string joined =
            lines[startLine].substr(0, startColumn) + text + lines[endLine].substr(endColumn);
        // Split before the erase, from a copy, since the erase removes the lines that the text was
        // made of.
        std::vector<std::string> replaced = SplitLines(joined);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(startLine),
                    lines.begin() + static_cast<std::ptrdiff_t>(endLine) + 1);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(startLine), replaced.begin(),
                     replaced.end());
    }
    const Json& item = Member(params, "textDocument");
    if (item.contains("version") && item["version"].is_number_integer())
        document.version = item["version"].get<long long>();
    // Nothing is compiled here: several quick changes set the same flag and cost one compilation.
    dirty_ = true;
}

void Server::DidClose(const Json& params) {
    // Called for its check alone: closing a document that is not open throws before anything is
    // erased.
    Open(params);
    documents_.erase(StringMember(Member(params, "textDocument"), "uri"));
    // The next Diagnose clears what the client was told about the closed document, unless another
    // open document still has an error in that file.
    dirty_ = true;
}

// The reference holds until the document is closed. The URI is compared as the client spelled it,
// with no normalising.
Server::Document& Server::Open(const Json& params) {
    const std::string uri = StringMember(Member(params, "textDocument"), "uri");
    auto it = documents_.find(uri);
    if (it == documents_.end()) throw BadParams("the document " + uri + " was never opened");
    return it->second;
}

// Turns the protocol's position into the compiler's. With "é" as the line's first character,
// character 1 is byte column 3 in UTF-8, where the letter takes two bytes, but column 2 in
// Windows-1252. The Place points at the stored document and must be used before that document is
// closed.
Server::Place Server::PlaceOf(const Json& params) {
    const Document& document = Open(params);
    const Json& position = Member(params, "position");
    const long long line = IntegerMember(position, "line");
    const long long character = IntegerMember(position, "character");
    if (line < 0 || line >= static_cast<long long>(document.text.lines.size()))
        throw BadParams("line " + std::to_string(line) + " is outside the document, which has " +
                        std::to_string(document.text.lines.size()) + " lines");
    if (character < 0) throw BadParams("character is negative");
    // a character past the line's end stands for the end of the line
    const int column =
        ByteColumn(document.text.lines[static_cast<size_t>(line)],
                   static_cast<int>(std::min(character, 1ll << 30)), document.text.encoding);
    return {&document, static_cast<int>(line) + 1, column};
}

CompileOptions Server::Options() const {
    CompileOptions options;
    // The client's folders come before those given to the server in its options.
    options.UnitFolders = workspaceFolders_;
    options.UnitFolders.insert(options.UnitFolders.end(), options_.UnitFolders.begin(),
                               options_.UnitFolders.end());
    // The compiler asks this server for its sources and gets open documents from FindSource. The
    // options hold a bare pointer, so they must not outlive the server.
    options.Sources = this;
    options.CheckOnly = true;
    return options;
}

QueryInput Server::InputAt(const Place& place) const {
    QueryInput input;
    input.FileName = place.document->path;
    input.Lines = place.document->text.lines;
    input.Line = place.line;
    input.Column = place.column;
    input.Options = Options();
    return input;
}

// Null tells that the file is not open here. The lines go out in the encoding they are held in, so
// the byte columns the compiler reports fit the same lines in Position.
std::unique_ptr<TSourceProvider> Server::FindSource(const std::string& fileName) const {
    for (const auto& [uri, document] : documents_) {
        if (!SamePath(document.path, fileName)) continue;
        std::string text;
        for (size_t i = 0; i < document.text.lines.size(); ++i) {
            if (i > 0) text += "\r\n";
            text += document.text.lines[i];
        }
        return std::make_unique<TStringProvider>(fileName, std::move(text));
    }
    return nullptr;
}

const Server::Text& Server::TextOf(const std::string& path) {
    for (const auto& [uri, document] : documents_)
        if (document.path == path) return document.text;
    // Files that are not open are read once and kept until Idle empties the cache, so one round of
    // errors does not read a file again for each place in it. The answer refers into that cache or
    // into a document and must not be kept past either. A failed read leaves an empty text, for
    // which Position has its own case.
    auto [it, added] = files_.try_emplace(path);
    if (added) {
        std::string text, why;
        if (ReadWholeFile(path, text, why)) {
            it->second.lines = SplitLines(text);
            it->second.encoding = EncodingOf(text);
        }
    }
    return it->second;
}

std::string Server::UriOf(const std::string& path) const {
    // Answers the client's own spelling where the file is open, because clients match diagnostics
    // by URI. The exact comparison goes through all documents first; SamePath, which may have to
    // look at the disk, is the second try.
    for (const auto& [uri, document] : documents_)
        if (document.path == path) return uri;
    for (const auto& [uri, document] : documents_)
        if (SamePath(document.path, path)) return uri;
    return PathToUri(path);
}

// A compiler place (line and byte column from 1) as the protocol's position; a place past the
// text is its end.
Json Server::Position(const std::string& path, int line, int column) {
    const Text& text = TextOf(path);
    const std::vector<std::string>& lines = text.lines;
    // Without text there is nothing to convert the column with, so the line is kept and the
    // character is 0.
    if (lines.empty()) return {{"line", std::max(line - 1, 0)}, {"character", 0}};
    if (line < 1) line = 1, column = 1;
    if (line > static_cast<int>(lines.size())) {
        line = static_cast<int>(lines.size());
        column = static_cast<int>(lines.back().size()) + 1;
    }
    return {{"line", line - 1}, {"character", Utf16Offset(lines[line - 1], column, text.encoding)}};
}

Json Server::Range(const std::string& path, int line, int column, int length) {
    // The length is in bytes. Converting each end by itself gives the right width where a
    // character takes more bytes than UTF-16 units.
    return {{"start", Position(path, line, column)},
            {"end", Position(path, line, column + length)}};
}

// The word (or the one character) that starts at a place.
Json Server::WordRange(const std::string& path, int line, int column) {
    // At the F of "Foo := 1" the length is 3; at the colon it is 1, so that the client has
    // something to underline. At or past the line's end it stays 0.
    const std::vector<std::string>& lines = TextOf(path).lines;
    int length = 0;
    if (line >= 1 && line <= static_cast<int>(lines.size())) {
        const std::string& text = lines[line - 1];
        size_t i = static_cast<size_t>(std::max(column, 1) - 1);
        while (i + length < text.size() && IsWordChar(text[i + length]))
            ++length;
        if (length == 0 && i < text.size()) length = 1;
    }
    return Range(path, line, column, length);
}

void Server::Idle() {
    if (dirty_ && initialized_ && !ended_) Diagnose();
    // Emptied even when nothing was compiled, as queries fill the cache too. The next use reads
    // the files again and sees what other programs wrote to them.
    files_.clear();
}

// Compiles every open document and gives each file the errors that fall in it: an error in a
// unit is the unit's, and also the program's, at the unit's name in its uses clause.
void Server::Diagnose() {
    // Every document is compiled again, not just the changed one, because an edited unit can break
    // or mend any program that uses it.
    dirty_ = false;
    std::map<std::string, Json> diagnostics;
    for (const auto& [uri, document] : documents_) {
        // The empty list is what clears a document's old error once it compiles.
        diagnostics.try_emplace(uri, Json::array());
        Json diagnostic;
        std::string file = document.path;
        try {
            // Errors arrive as exceptions, so a round finds at most one for each document; a
            // normal return means there is nothing to report.
            CompileMovie(document.path, document.text.lines, false, Options());
            continue;
        } catch (const UnitChecked&) {
            continue;
        } catch (const CompilerException& e) {
            file = e.FileName;
            diagnostic = {{"range", WordRange(e.FileName, e.Line, e.Column)},
                          {"severity", 1},
                          {"source", "velkaro"},
                          {"message", Utf8Text(ShortenedWords(e.what()))}};
            Json related = Json::array();
            for (const Note& note : e.Notes)
                related.push_back({{"location",
                                    {{"uri", UriOf(note.FileName)},
                                     {"range", WordRange(note.FileName, note.Line, note.Column)}}},
                                   {"message", Utf8Text(ShortenedWords(note.Text))}});
            if (!related.empty()) diagnostic["relatedInformation"] = related;
        } catch (const GeneralError& e) {
            // This error brings no place that is used here, so it is put at the document's start
            // with an empty range.
            diagnostic = {{"range", Range(document.path, 1, 1, 0)},
                          {"severity", 1},
                          {"source", "velkaro"},
                          {"message", Utf8Text(e.what())}};
            if (!e.Note.empty())
                diagnostic["message"] = Utf8Text(std::string(e.what()) + "\n" + e.Note);
        } catch (const std::exception& e) {
            diagnostic = {{"range", Range(document.path, 1, 1, 0)},
                          {"severity", 1},
                          {"source", "velkaro"},
                          {"message", e.what()}};
        }
        const std::string target = UriOf(file);
        Json& list = diagnostics.try_emplace(target, Json::array()).first->second;
        // Two open programs that use the same broken unit meet the same error, as does the unit
        // itself when it is open. It is listed once.
        if (std::find(list.begin(), list.end(), diagnostic) == list.end())
            list.push_back(diagnostic);
        if (target == uri) continue;
        // The program learns of its unit's error where its uses clause names the unit.
        auto [line, column, length] =
            UnitNamePlace(document.text.lines, fs::path(file).stem().string());
        // The copy keeps severity, source and message. Its range is moved into the program's text,
        // and its related information is replaced by a link to the real place.
        Json own = diagnostic;
        own["range"] = Range(document.path, line, column, length);
        own["relatedInformation"] =
            Json::array({{{"location", {{"uri", target}, {"range", diagnostic["range"]}}},
                          {"message", "the error is in " + file}}});
        diagnostics[uri].push_back(own);
    }
    // A file that had errors last time and has none now gets an empty list here, or the client
    // would go on showing the old ones. This covers closed documents and units that were never
    // open.
    for (auto& [uri, list] : published_)
        diagnostics.try_emplace(uri, Json::array());
    for (auto& [uri, list] : diagnostics) {
        auto previous = published_.find(uri);
        // An unchanged list is not sent again, so a keystroke that alters no error causes no
        // traffic.
        if (previous != published_.end() && previous->second == list) continue;
        Json params = {{"uri", uri}, {"diagnostics", list}};
        // Only open documents have a version; it lets the client drop errors that belong to an
        // older text.
        if (auto it = documents_.find(uri); it != documents_.end())
            params["version"] = it->second.version;
        Notify("textDocument/publishDiagnostics", params);
        // what an open document was told is kept; a closed one's, once cleared, is forgotten
        if (list.empty() && !documents_.count(uri))
            published_.erase(uri);
        else
            published_[uri] = list;
    }
}

Json Server::Completion(const Json& params) {
    const Place place = PlaceOf(params);
    // The namespace is spelled out because inside this class the plain name means the member
    // function.
    const velkaro::Completion completion = CompleteAt(InputAt(place));
    Json items = Json::array();
    for (const Candidate& c : completion.Candidates) {
        Json item = {{"label", c.Name}, {"kind", CompletionKind(c.Kind)}, {"insertText", c.Name}};
        std::string detail = Utf8Text(c.Detail);
        if (!c.FlashName.empty()) detail += "  (Flash: " + c.FlashName + ")";
        if (!detail.empty()) item["detail"] = detail;
        if (!c.Owner.empty()) item["labelDetails"] = {{"description", c.Owner}};
        if (!c.Comment.empty()) item["documentation"] = c.Comment;
        items.push_back(std::move(item));
    }
    // The list is declared complete, so the client may narrow it by itself as the user types on.
    return {{"isIncomplete", false}, {"items", std::move(items)}};
}

Json Server::SignatureHelp(const Json& params) {
    const Place place = PlaceOf(params);
    const std::optional<CallSignature> call = SignatureAt(InputAt(place));
    // Null tells the client that the place is in no call.
    if (!call) return nullptr;
    // A label that is no UTF-8 holds a default value of a Windows-1252 file: a character a byte
    const SourceEncoding encoding =
        IsUtf8(call->Label) ? SourceEncoding::Utf8 : SourceEncoding::Windows1252;
    Json parameters = Json::array();
    for (auto [offset, length] : call->Parameters) {
        // The compiler gives byte offsets from 0, Utf16Offset takes a column from 1, and the
        // protocol wants offsets from 0 with the end excluded. In an ASCII label, offset 5 and
        // length 3 become columns 6 and 9 and are sent as 5 and 8.
        const int start = Utf16Offset(call->Label, static_cast<int>(offset) + 1, encoding);
        const int end = Utf16Offset(call->Label, static_cast<int>(offset + length) + 1, encoding);
        parameters.push_back({{"label", {start, end}}});
    }
    Json signature = {{"label", Utf8Text(call->Label)}, {"parameters", parameters}};
    if (!call->Comment.empty()) signature["documentation"] = call->Comment;
    // In the third argument of a routine with two parameters, 2 is not below 2, and the signature
    // names no active parameter of its own.
    if (call->Active < static_cast<int>(call->Parameters.size()))
        signature["activeParameter"] = call->Active;
    return {{"signatures", Json::array({signature})},
            {"activeSignature", 0},
            {"activeParameter", call->Active}};
}

Json Server::Definition(const Json& params) {
    const Place place = PlaceOf(params);
    const std::optional<Declaration> declaration = DeclarationAt(InputAt(place));
    // A symbol may be known without being declared in any file; there is no place to go to then.
    if (!declaration || declaration->Symbol.Place.FileName.empty()) return nullptr;
    const SourcePlace& at = declaration->Symbol.Place;
    return {{"uri", UriOf(at.FileName)}, {"range", WordRange(at.FileName, at.Line, at.Column)}};
}

Json Server::Hover(const Json& params) {
    const Place place = PlaceOf(params);
    const std::optional<Declaration> declaration = DeclarationAt(InputAt(place));
    if (!declaration) return nullptr;
    const Candidate& s = declaration->Symbol;
    // Where there is no declaration text to quote, a line of name and detail takes its place.
    const std::string code =
        declaration->Text.empty() ? s.Name + ": " + Utf8Text(s.Detail) : declaration->Text;
    std::string about = Utf8Text(s.Detail);
    if (!s.FlashName.empty()) about += " (Flash: " + s.FlashName + ")";
    if (!s.Owner.empty()) about += markdown_ ? " — *" + s.Owner + "*" : " — " + s.Owner;
    std::string value = markdown_ ? "```pascal\n" + code + "\n```\n" + about : code + "\n" + about;
    if (!s.Comment.empty()) value += "\n\n" + s.Comment;
    // The range is that of the word under the cursor, which the client highlights, not that of the
    // declaration.
    const SourcePlace& word = declaration->WordStart;
    return {{"contents", {{"kind", markdown_ ? "markdown" : "plaintext"}, {"value", value}}},
            {"range", Range(word.FileName, word.Line, word.Column, declaration->WordLength)}};
}

Json Server::DocumentSymbols(const Json& params) {
    const Document& document = Open(params);
    QueryInput input;
    input.FileName = document.path;
    input.Lines = document.text.lines;
    input.Options = Options();
    const std::vector<OutlineEntry> outline = OutlineOf(input);
    Json symbols = Json::array();
    auto symbol = [&](const Candidate& c) {
        // The protocol wants the selection range to lie inside the full range. Using the name's
        // word for both meets that.
        const Json range = WordRange(c.Place.FileName, c.Place.Line, c.Place.Column);
        return Json{{"name", c.Name},
                    {"detail", c.Detail},
                    {"kind", SymbolKindOf(c.Kind)},
                    {"range", range},
                    {"selectionRange", range}};
    };
    for (const OutlineEntry& entry : outline) {
        // The protocol has two shapes for the answer: a tree with children for clients that
        // announced support for it, otherwise a flat list in which a member carries the name of
        // its owner. An answer must not mix them, and hierarchical_ does not change within the
        // loop.
        if (hierarchical_) {
            Json item = symbol(entry.Symbol);
            Json children = Json::array();
            for (const OutlineEntry& member : entry.Members)
                children.push_back(symbol(member.Symbol));
            item["children"] = children;
            symbols.push_back(item);
            continue;
        }
        auto information = [&](const Candidate& c, const std::string& container) {
            Json item = {{"name", c.Name},
                         {"kind", SymbolKindOf(c.Kind)},
                         {"location",
                          {{"uri", document.uri},
                           {"range", WordRange(c.Place.FileName, c.Place.Line, c.Place.Column)}}}};
            if (!container.empty()) item["containerName"] = container;
            return item;
        };
        symbols.push_back(information(entry.Symbol, ""));
        for (const OutlineEntry& member : entry.Members)
            symbols.push_back(information(member.Symbol, entry.Symbol.Name));
    }
    return symbols;
}

int RunServer(int in, int out, const ServerOptions& options) {
    std::signal(SIGPIPE, SIG_IGN); // a client that goes is seen as a failed write
    Server server(out, options);
    MessageReader reader(in);
    std::string body, problem;
    while (!server.Ended()) {
        const MessageReader::Status status = reader.Next(body, problem);
        // The input's end stops the loop even when the client never sent exit. A malformed message
        // does not: it is answered and reading goes on.
        if (status == MessageReader::Status::End) break;
        if (status == MessageReader::Status::Malformed)
            server.Malformed(problem);
        else
            server.Handle(body);
        // With more input waiting, compilation is put off, so a burst of keystrokes is compiled
        // once, after its last change, and requests in the queue do not wait for outdated errors.
        if (!server.Ended() && !reader.Pending()) server.Idle();
    }
    return server.ExitStatus();
}

} // namespace velkaro::lsp
