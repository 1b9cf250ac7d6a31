// `velkaro lsp`: a Language Server Protocol server on standard input and output. It keeps the
// documents the client opened (full text), publishes the compile error of each with its notes
// after every change, and answers completion, signature help, definition, hover and document
// symbols from the compiler's queries (compiler/Query.h). Malformed input gets the protocol's
// error responses; the server ends on `exit` or when its input ends.
#pragma once

#include "compiler/OpenSources.h"
#include "compiler/Query.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velkaro::lsp {

using Json = nlohmann::json;

struct ServerOptions {
    std::vector<std::string> UnitFolders; // --units, searched after the workspace folders
};

// Runs the server over two file descriptors until the client says exit or goes; answers the
// exit status (0 after shutdown and exit, 1 otherwise, as the protocol asks).
int RunServer(int in, int out, const ServerOptions& options);

class Server : public OpenSources {
  public:
    // Lines as the compiler reads them, in their encoding: UTF-8, or the bytes of a
    // Windows-1252 file, one character a byte.
    struct Text {
        std::vector<std::string> lines;
        SourceEncoding encoding = SourceEncoding::Utf8;
    };

    Server(int out, ServerOptions options);

    // One message's body, as it came.
    void Handle(const std::string& body);
    // A header block that framed no message.
    void Malformed(const std::string& problem);
    // Nothing more is waiting on the input: publishes the diagnostics changes asked for.
    void Idle();

    bool Ended() const { return ended_; }
    int ExitStatus() const { return shutdown_ ? 0 : 1; }
    bool OutputGone() const { return outputGone_; }

    // The open documents as the compiler's tabs: a unit open in the client is read from there.
    std::unique_ptr<TSourceProvider> FindSource(const std::string& fileName) const override;

  private:
    struct Document {
        std::string uri;
        std::string path; // the file, or the URI for a document that is no file
        Text text;
        bool windows1252 = false; // the file on disk is in Windows-1252 (as opened or saved)
        long long version = 0;
    };
    // A place of a document the client asked about, in the compiler's terms.
    struct Place {
        const Document* document;
        int line;   // from 1
        int column; // from 1, bytes
    };

    void Send(const Json& message);
    void Respond(const Json& id, Json result);
    void Fail(const Json& id, int code, const std::string& message);
    void Notify(const std::string& method, Json params);
    void Log(const std::string& message);

    Json Dispatch(const std::string& method, const Json& params);
    Json Initialize(const Json& params);
    void DidOpen(const Json& params);
    void DidChange(const Json& params);
    void DidClose(const Json& params);
    void WorkspaceFolders(const Json& params);
    Json Completion(const Json& params);
    Json SignatureHelp(const Json& params);
    Json Definition(const Json& params);
    Json Hover(const Json& params);
    Json DocumentSymbols(const Json& params);

    Document& Open(const Json& params); // the document the params name; never opened: an error
    // The client's text (UTF-8) as the compiler is to read it (see SetText in the .cpp).
    static void SetText(Document& document, const std::string& text);
    void DidSave(const Json& params);
    Place PlaceOf(const Json& params);
    QueryInput InputAt(const Place& place) const;
    CompileOptions Options() const;
    void Diagnose();

    // Lines of a file the answers point into: an open document's, or the file on disk.
    const Text& TextOf(const std::string& path);
    std::string UriOf(const std::string& path) const;
    Json Position(const std::string& path, int line, int column);
    Json Range(const std::string& path, int line, int column, int length);
    Json WordRange(const std::string& path, int line, int column);

    int out_;
    ServerOptions options_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool ended_ = false;
    bool outputGone_ = false;
    bool dirty_ = false;        // documents changed since the last diagnostics
    bool hierarchical_ = false; // the client takes DocumentSymbol trees
    bool markdown_ = false;     // the client shows markdown hovers
    std::vector<std::string> workspaceFolders_;
    std::map<std::string, Document> documents_; // by URI
    std::map<std::string, Json> published_;     // the diagnostics each URI was given
    std::map<std::string, Text> files_;         // files on disk, read once a request
};

} // namespace velkaro::lsp
