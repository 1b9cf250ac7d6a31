"""velkaro lsp over its framed JSON-RPC: every method the server offers, answered for a program
that uses a unit of the workspace folder, one of a --units folder and the library's Flash unit;
positions in UTF-16 code units; then malformed input of every kind, each answered by the
protocol's error and followed by a request that is still answered; shutdown, exit and a client
that goes. Run as: protocol_test.py VELKARO"""
import faulthandler
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client import Client  # noqa: E402

VELKARO = os.path.abspath(sys.argv[1])
failures = []
faulthandler.dump_traceback_later(int(os.environ.get("LSP_TEST_LIMIT", "240")), exit=True)  # a hang shows where it is


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


work = tempfile.mkdtemp(prefix="velkaro-lsp-")
root = os.path.join(work, "project")
os.makedirs(os.path.join(root, "src"))
os.makedirs(os.path.join(work, "lib"))
GAME = os.path.join(root, "src", "game.pas")
HELPERS = os.path.join(root, "Helpers.pas")  # found through the workspace folder only
EXTRA = os.path.join(work, "lib", "Extra.pas")  # found through --units only
with open(HELPERS, "w") as f:
    f.write("unit Helpers;\ninterface\n{ Twice the value. }\nfunction Twice(n: Integer): Integer;\n"
            "begin\n  Result := n * 2;\nend;\nimplementation\nend.\n")
with open(EXTRA, "w") as f:
    f.write("unit Extra;\ninterface\nconst Lives = 3;\nimplementation\nend.\n")

PROGRAM = """program Game;
uses Flash, Helpers, Extra;
type
  { A ball that bounces. }
  TBall = class(TMovieClip)
    Speed: Integer;
    procedure Move(dx, dy: Double);
  end;
var
  ball: TBall;
  clip: TMovieClip;
  count: Integer;
  s: String;

procedure TBall.Move(dx, dy: Double);
begin
  X := X + dx;
end;

begin
  clip := TMovieClip.Create(nil, 'c', 1);
  ball := TBall.Create(nil, 'b', 2);
  count := Twice(Lives);
end.
"""
LINES = PROGRAM.split("\n")
GAME_URI = "file://" + GAME


def line_of(text, lines=LINES):
    return next(i for i, l in enumerate(lines) if text in l)


def with_line(index, text):
    lines = list(LINES)
    lines[index] = text
    return "\n".join(lines)


END = line_of("end.")  # the main block's last line: cases are typed on the line before it
TYPED = END - 1

client = Client(VELKARO, "--units", os.path.join(work, "lib"))
try:
    # Before initialize, a request is refused and a notification dropped.
    early = client.request("textDocument/hover", {})
    check(early.get("error", {}).get("code") == -32002, "a request before initialize: %r" % early)

    result = client.initialize(root)
    caps = result["result"]["capabilities"]
    check(caps.get("positionEncoding") == "utf-16", "position encoding: %r" % caps)
    check(caps.get("textDocumentSync", {}).get("change") == 1, "full text sync: %r" % caps)
    check("." in caps.get("completionProvider", {}).get("triggerCharacters", []),
          "completion on '.': %r" % caps)
    check({"(", ","} <= set(caps.get("signatureHelpProvider", {}).get("triggerCharacters", [])),
          "signature help on '(' and ',': %r" % caps)
    for provider in ("definitionProvider", "hoverProvider", "documentSymbolProvider"):
        check(caps.get(provider) is True, provider)
    again = client.request("initialize", {"capabilities": {}})
    check("error" in again, "a second initialize: %r" % again)

    # Opening the program: its units come from the workspace folder and --units; no error.
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": GAME_URI, "languageId": "pascal", "version": 1, "text": PROGRAM}})
    check(client.diagnostics(GAME_URI) == [], "the program compiles")

    # A broken line: the error's range is in UTF-16 code units (é and € are one unit each, the
    # emoji two, while they are 2, 3 and 4 bytes), and its note is related information.
    broken = "  s := 'é€😀'; count := Round(2.5);"
    client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI, "version": 2},
                  "contentChanges": [{"text": with_line(TYPED, broken)}]})
    diagnostics = client.diagnostics(GAME_URI)
    check(len(diagnostics) == 1, "one error: %r" % diagnostics)
    if diagnostics:
        d = diagnostics[0]
        column = broken.encode("utf-16-le").decode("utf-16-le").index("Round")
        utf16 = len(broken[:column].encode("utf-16-le")) // 2
        check(d["message"] == "Unexpected token Round", "message: %r" % d)
        check(d["range"]["start"] == {"line": TYPED, "character": utf16},
              "range start %r, expected line %d character %d" % (d["range"], TYPED, utf16))
        check(d["range"]["end"] == {"line": TYPED, "character": utf16 + 5}, "range end %r" % d)
        related = d.get("relatedInformation", [])
        check(len(related) == 1 and "FlashMath" in related[0]["message"] and
              related[0]["location"]["uri"] == GAME_URI, "the note: %r" % related)
    # A missing ';': the notes that the compile entry adds by the error's kind come too.
    client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI, "version": 3},
                  "contentChanges": [{"text": with_line(TYPED, "  count := 1 count := 2;")}]})
    diagnostics = client.diagnostics(GAME_URI)
    check(len(diagnostics) == 1 and diagnostics[0]["message"] == "Unexpected token" and
          [r["message"] for r in diagnostics[0].get("relatedInformation", [])] ==
          ['expected ";" before "count"'], "a missing ';': %r" % diagnostics)
    client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI, "version": 4},
                  "contentChanges": [{"text": PROGRAM}]})
    check(client.diagnostics(GAME_URI) == [], "the error is gone once mended")

    # A client that sends a changed range although the server asked for whole texts: the range
    # is replaced (here a line's end, and a line break with the next line's start).
    def changed(range_, text):
        client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI},
                      "contentChanges": [{"range": range_, "text": text}]})
    def span(l1, c1, l2, c2):
        return {"start": {"line": l1, "character": c1}, "end": {"line": l2, "character": c2}}
    column = LINES[TYPED].index("Twice")
    changed(span(TYPED, column, TYPED, len(LINES[TYPED])), ";")
    d = client.until(GAME_URI, lambda d: d != [])
    check(d and d[0]["message"] == "Unexpected token ;" and
          d[0]["range"]["start"] == {"line": TYPED, "character": column},
          "the error of a changed range: %r" % d)
    changed(span(TYPED, column, TYPED + 1, 0), "Twice(Lives);\n")
    check(client.until(GAME_URI, lambda d: d == []) == [], "the range changed back")

    def at(text, marker="|"):
        """The program with text typed on the line before the end, and the marker's place."""
        column = text.index(marker)
        client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI},
                      "contentChanges": [{"text": with_line(TYPED, text.replace(marker, ""))}]})
        utf16 = len(text[:column].encode("utf-16-le")) // 2
        return {"textDocument": {"uri": GAME_URI},
                "position": {"line": TYPED, "character": utf16}}

    # Completion after clip. (the comment before it holds characters beyond one UTF-16 unit).
    answer = client.request("textDocument/completion", at("  {é€😀} clip.|"))
    items = answer["result"]["items"]
    labels = {i["label"]: i for i in items}
    check("gotoAndPlay" in labels and labels["gotoAndPlay"]["kind"] == 2,
          "gotoAndPlay as a method after clip.: %r" % sorted(labels)[:20])
    check("X" in labels and "_x" in labels["X"].get("detail", ""), "X with its Flash name")
    check("count" not in labels and "while" not in labels, "no globals or keywords after a dot")
    answer = client.request("textDocument/completion", at("  count := Tw|"))
    labels = {i["label"]: i for i in answer["result"]["items"]}
    check("Twice" in labels and labels["Twice"].get("documentation") == "Twice the value.",
          "Twice of the workspace folder's unit with its comment: %r" % labels.get("Twice"))
    check("Lives" in labels and "ball" in labels and "while" in labels,
          "the --units folder's constant, globals, keywords")

    # Signature help in the second argument, the parameter's place in the label.
    answer = client.request("textDocument/signatureHelp", at("  ball.Move(1, |"))
    help = answer["result"]
    check(help and help["activeParameter"] == 1, "active parameter: %r" % help)
    if help:
        signature = help["signatures"][0]
        check(signature["label"] == "Move(dx: Double; dy: Double)", "label: %r" % signature)
        start, end = signature["parameters"][1]["label"]
        check(signature["label"][start:end] == "dy: Double", "second parameter: %r" % signature)
    answer = client.request("textDocument/signatureHelp", at("  count := 1;|"))
    check(answer.get("result") is None, "no signature outside a call: %r" % answer)

    # Definition: a global of the program, a member in the library's Flash unit, a routine of
    # the workspace folder's unit.
    client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI},
                  "contentChanges": [{"text": PROGRAM}]})
    def position(text, offset=1):
        line = line_of(text)
        return {"textDocument": {"uri": GAME_URI},
                "position": {"line": line, "character": LINES[line].index(text) + offset}}
    answer = client.request("textDocument/definition", position("ball := TBall"))
    check(answer["result"] == {"uri": GAME_URI, "range": {
        "start": {"line": line_of("ball: TBall"), "character": 2},
        "end": {"line": line_of("ball: TBall"), "character": 6}}},
        "definition of ball: %r" % answer)
    answer = client.request("textDocument/definition", position("Twice(Lives)"))
    check(answer["result"] and answer["result"]["uri"] == "file://" + HELPERS and
          answer["result"]["range"]["start"] == {"line": 3, "character": 9},
          "definition of Twice in Helpers.pas: %r" % answer)
    answer = client.request("textDocument/definition", position("Create(nil, 'c'", 2))
    result = answer["result"]
    check(result and result["uri"].endswith("/units/Flash.pas"), "Create in Flash.pas: %r" % result)
    if result:
        flash = open(result["uri"][len("file://"):]).read().split("\n")
        check("constructor Create" in flash[result["range"]["start"]["line"]],
              "the constructor's line: %r" % flash[result["range"]["start"]["line"]])
    answer = client.request("textDocument/definition", position("end."))
    check(answer["result"] is None, "no definition of a keyword: %r" % answer)

    # Hover: the declaration as written, its type, its comment.
    answer = client.request("textDocument/hover", position("TBall.Create", 2))
    value = answer["result"]["contents"]["value"] if answer["result"] else ""
    check("type TBall = class(TMovieClip)" in value and "A ball that bounces." in value,
          "hover on TBall: %r" % value)

    # Document symbols: the classes with their members, the globals, in order.
    answer = client.request("textDocument/documentSymbol", {"textDocument": {"uri": GAME_URI}})
    symbols = answer["result"]
    names = [(s["name"], s["kind"], [c["name"] for c in s.get("children", [])]) for s in symbols]
    check(names == [("TBall", 5, ["Speed", "Move"]), ("ball", 13, []), ("clip", 13, []),
                    ("count", 13, []), ("s", 13, [])], "document symbols: %r" % names)

    # A unit open in the editor is compiled from its text, not from the file: a routine added
    # there is offered, its definition is the open document; an error in it is its own and the
    # program's, at the unit's name in the uses clause.
    HELPERS_URI = "file://" + HELPERS
    opened = open(HELPERS).read().replace("implementation",
                                          "function Thrice(n: Integer): Integer;\nbegin\n"
                                          "  Result := n * 3;\nend;\nimplementation")
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": HELPERS_URI, "languageId": "pascal", "version": 1, "text": opened}})
    answer = client.request("textDocument/completion", at("  count := Thr|"))
    check("Thrice" in {i["label"] for i in answer["result"]["items"]}, "Thrice of the open unit")
    client.notify("textDocument/didChange", {"textDocument": {"uri": GAME_URI},
                  "contentChanges": [{"text": PROGRAM}]})
    client.notify("textDocument/didChange", {"textDocument": {"uri": HELPERS_URI, "version": 2},
                  "contentChanges": [{"text": opened.replace("n * 3", "n * ")}]})
    unit = client.until(HELPERS_URI, lambda d: d != [])
    check(unit and len(unit) == 1 and unit[0]["range"]["start"]["line"] == 9,
          "the unit's own error: %r" % unit)
    program = client.until(GAME_URI, lambda d: d != [] and any(
        r.get("location", {}).get("uri") == HELPERS_URI
        for r in d[0].get("relatedInformation", [])))
    check(program and len(program) == 1 and
          program[0]["range"]["start"] == {"line": 1, "character": 12} and
          program[0]["relatedInformation"][0]["location"]["uri"] == HELPERS_URI,
          "the program's error at uses Helpers: %r" % program)
    # A comment that speaks of the unit before the uses clause is not where the program names it.
    TALKS_URI = "file://" + os.path.join(root, "src", "talks.pas")
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": TALKS_URI, "languageId": "pascal", "version": 1,
        "text": "program Talks;\n{ Helpers doubles; uses Helpers; }\nuses Flash, Helpers;\nbegin\nend.\n"}})
    talks = client.until(TALKS_URI, lambda d: d != [])
    check(talks and talks[0]["range"] == {"start": {"line": 2, "character": 12},
                                          "end": {"line": 2, "character": 19}},
          "the error of a unit at its name in the uses clause, not in a comment: %r" % talks)
    client.notify("textDocument/didClose", {"textDocument": {"uri": TALKS_URI}})
    client.until(TALKS_URI, lambda d: d == [])
    client.notify("textDocument/didClose", {"textDocument": {"uri": HELPERS_URI}})
    check(client.until(HELPERS_URI, lambda d: d == []) == [],
          "closing the unit clears its diagnostics")
    check(client.until(GAME_URI, lambda d: d == []) == [],
          "the program compiles with the unit on disk")

    # A program and a unit in Windows-1252, as sources of this language were written. The
    # client decodes the program and sends UTF-8; the server compiles the bytes as the file has
    # them (so 'é' is a Char, as velkaro compile reads it), counts a character a byte in
    # UTF-16 units, and gives the unit's comment in UTF-8. Ã© of the unit is two characters of
    # the code page, though its bytes would be one in UTF-8.
    OLD = os.path.join(root, "src", "old.pas")
    LEGACY = os.path.join(root, "src", "Legacy.pas")
    OLD_URI, LEGACY_URI = "file://" + OLD, "file://" + LEGACY
    legacy = "unit Legacy;\ninterface\n{ Résumé du café. }\nfunction Shout(s: String): String;\n" \
             "begin\n  Result := s;\nend;\nimplementation\nend.\n"
    old = "program Old;\nuses Legacy;\nvar\n  c: Char;\nbegin\n  c := 'é';\n" \
          "  trace(Shout(c + ''));\nend.\n"
    with open(LEGACY, "wb") as f:
        f.write(legacy.encode("cp1252"))
    with open(OLD, "wb") as f:
        f.write(old.encode("cp1252"))
    old_lines = old.split("\n")
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": OLD_URI, "languageId": "pascal", "version": 1, "text": old}})
    check(client.diagnostics(OLD_URI) == [], "the Windows-1252 program compiles as on disk")
    shout = line_of("Shout(c", old_lines)
    answer = client.request("textDocument/hover", {"textDocument": {"uri": OLD_URI}, "position": {
        "line": shout, "character": old_lines[shout].index("Shout") + 1}})
    value = answer["result"]["contents"]["value"] if answer.get("result") else ""
    check("Résumé du café." in value, "the Windows-1252 unit's comment in UTF-8: %r" % value)
    broken = old.replace("c := 'é';", "c := 'é'; Frob;")
    client.notify("textDocument/didChange", {"textDocument": {"uri": OLD_URI, "version": 2},
                  "contentChanges": [{"text": broken}]})
    d = client.until(OLD_URI, lambda d: d != [])
    frob = broken.split("\n")[line_of("Frob", broken.split("\n"))].index("Frob")
    check(d and d[0]["range"]["start"] == {"line": line_of("c := ", old_lines), "character": frob},
          "an error after é in the Windows-1252 program: %r" % d)
    bad = legacy.replace("Result := s;", "Result := 'Ã©' + ;")
    with open(LEGACY, "wb") as f:
        f.write(bad.encode("cp1252"))
    client.notify("textDocument/didChange", {"textDocument": {"uri": OLD_URI, "version": 3},
                  "contentChanges": [{"text": old}]})
    d = client.until(LEGACY_URI, lambda d: d != [])
    bad_line = line_of("Result :=", bad.split("\n"))
    check(d and d[0]["range"]["start"] == {
        "line": bad_line, "character": bad.split("\n")[bad_line].index("+ ;") + 2},
        "an error after Ã© in the Windows-1252 unit on disk: %r" % d)
    client.notify("textDocument/didClose", {"textDocument": {"uri": OLD_URI}})
    client.until(OLD_URI, lambda d: d == [])
    client.until(LEGACY_URI, lambda d: d == [])

    # ---- malformed input: each gets its error, and the next request is still answered ----
    def still_answers(what):
        answer = client.request("textDocument/hover", position("clip :="))
        check("result" in answer, "a request answered after %s: %r" % (what, answer))

    def error_of(message, code, what):
        reply = client.message()
        while "method" in reply:
            reply = client.message()
        check(reply.get("error", {}).get("code") == code, "%s: %r" % (what, reply))
        check(reply.get("id", "absent") == message, "%s: id %r" % (what, reply.get("id")))
        still_answers(what)

    client.raw(b"Content-Length: 9\r\n\r\n{not json")
    error_of(None, -32700, "a body that is not JSON")
    client.raw(b"Content-Type: application/json\r\n\r\n")
    error_of(None, -32700, "a header block without Content-Length")
    client.raw(b"Content-Length: lots\r\n\r\n")
    error_of(None, -32700, "a Content-Length that is no number")
    client.raw(b"Content-Length: 1000000000000\r\n\r\n")
    error_of(None, -32700, "a Content-Length beyond any message")
    client.raw(b"X-Junk: " + b"x" * 100000 + b"\r\n\r\n")
    error_of(None, -32700, "a header line of 100 000 bytes")
    body = b'{"jsonrpc":"2.0","id":7,"method":"shutdown"}'
    client.raw(b"Content-Length: %d\r\n\r\n" % (len(body) - 10) + body)
    reply = client.message()
    check(reply.get("error", {}).get("code") == -32700, "a body cut short: %r" % reply)
    client.raw(b"\r\n\r\n")  # what was left of it, then the end of its header block
    reply = client.message()
    check(reply.get("error", {}).get("code") == -32700, "the rest of the body: %r" % reply)
    still_answers("a body cut short")
    client.raw(b"Content-Length: 4\r\n\r\n\xff\xfe{}")
    error_of(None, -32700, "a body that is not UTF-8")
    deep = b"[" * 100000 + b"]" * 100000
    client.raw(b"Content-Length: %d\r\n\r\n" % len(deep) + deep)
    error_of(None, -32600, "an array nested 100 000 deep")
    client.send([{"jsonrpc": "2.0", "id": 99, "method": "shutdown"}])
    error_of(None, -32600, "a batch")
    client.send({"jsonrpc": "2.0", "id": 50})
    error_of(50, -32600, "a request without a method")
    client.send({"id": 51, "method": "textDocument/hover", "params": {}})
    error_of(51, -32600, "a request without jsonrpc 2.0")
    client.send({"jsonrpc": "2.0", "id": {"an": "object"}, "method": "shutdown"})
    error_of(None, -32600, "an id that is an object")
    client.send({"jsonrpc": "2.0", "id": 52, "method": "textDocument/formatting", "params": {}})
    error_of(52, -32601, "an unknown method")
    client.notify("workspace/someNotification", {"x": 1})  # an unknown notification: no answer
    client.notify("$/cancelRequest", {"id": 1})
    still_answers("unknown notifications")
    # Requests whose parameters the protocol does not allow: InvalidParams, with their id.
    at_line = lambda line, character: {"textDocument": {"uri": GAME_URI},
                                       "position": {"line": line, "character": character}}
    for id, method, params, what in [
            (53, "textDocument/hover", at_line(1000, 0), "a line outside the text"),
            (54, "textDocument/completion", at_line(0, -3), "a negative character"),
            (55, "textDocument/definition", at_line("one", 0), "a line that is no number"),
            (56, "textDocument/hover", {"textDocument": {"uri": "file:///never/opened.pas"},
                                        "position": {"line": 0, "character": 0}},
             "a document never opened"),
            (57, "textDocument/signatureHelp", None, "a request without params")]:
        message = {"jsonrpc": "2.0", "id": id, "method": method}
        if params is not None:
            message["params"] = params
        client.send(message)
        error_of(id, -32602, what)
    client.notify("textDocument/didChange", {"textDocument": {"uri": "file:///never/opened.pas"},
                  "contentChanges": [{"text": "x"}]})
    log = client.message()
    check(log.get("method") == "window/logMessage", "a bad notification is logged: %r" % log)
    still_answers("a change of a document never opened")
    # A character past the line's end is the end of the line, as the protocol says.
    answer = client.request("textDocument/completion", {"textDocument": {"uri": GAME_URI},
                            "position": {"line": line_of("clip :="), "character": 500}})
    check("result" in answer, "a character past the line's end: %r" % answer)

    # shutdown, then requests are refused, then exit ends the server with status 0.
    check(client.request("shutdown")["result"] is None, "shutdown")
    refused = client.request("textDocument/hover", position("clip :="))
    check(refused.get("error", {}).get("code") == -32600, "a request after shutdown: %r" % refused)
    client.notify("exit")
    check(client.wait() == 0, "exit after shutdown ends with status 0")
finally:
    client.close()

# exit without shutdown: status 1.
client = Client(VELKARO)
try:
    client.initialize()
    client.notify("exit")
    check(client.wait() == 1, "exit without shutdown ends with status 1")
finally:
    client.close()

# A client that goes: the input ends, the server ends.
client = Client(VELKARO)
try:
    client.initialize()
    client.process.stdin.close()
    check(client.wait() == 1, "the server ends when its input ends")
finally:
    client.close()

# A client that stops reading: the server's next write fails and it ends.
process = subprocess.Popen([VELKARO, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
try:
    def frame(message):
        body = json.dumps(message).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body
    process.stdin.write(frame({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                               "params": {"capabilities": {}}}))
    process.stdin.flush()
    os.read(process.stdout.fileno(), 65536)  # the answer
    os.close(process.stdout.fileno())
    try:
        process.stdin.write(frame({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
            "textDocument": {"uri": "file:///tmp/x.pas", "languageId": "pascal", "version": 1,
                             "text": "program X;\nbegin\n  x := ;\nend.\n"}}}))
        process.stdin.flush()
    except BrokenPipeError:
        pass
    try:
        check(process.wait(20) == 1, "the server ends when its output is gone")
    except subprocess.TimeoutExpired:
        check(False, "the server ends when its output is gone")
finally:
    if process.poll() is None:
        process.kill()
        process.wait()

shutil.rmtree(work)
if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("lsp protocol: all passed")
