"""A small Language Server Protocol client for the tests: starts `velkaro lsp`, writes framed
messages (or any bytes), and reads the server's messages with a time limit, so that a server that
hangs fails the test instead of stopping it."""
import json
import queue
import subprocess
import threading


class Client:
    def __init__(self, velkaro, *args, cwd=None):
        self.process = subprocess.Popen([velkaro, "lsp", *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)
        self.messages = queue.Queue()
        self.notifications = []
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            self._read_messages()
        except (ValueError, OSError):  # the test closed the pipe
            self.messages.put(None)

    def _read_messages(self):
        out = self.process.stdout
        while True:
            headers = {}
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.decode("ascii").rstrip("\r\n")
                if not line:
                    break
                name, _, value = line.partition(":")
                headers[name.strip().lower()] = value.strip()
            body = out.read(int(headers["content-length"]))
            self.messages.put(json.loads(body))

    def raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode("utf-8")
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)

    def request(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.response(self.next_id)

    def message(self, timeout=20):
        try:
            message = self.messages.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the server sent nothing for %d s" % timeout)
        if message is None:
            raise AssertionError("the server closed its output")
        return message

    def response(self, id, timeout=20):
        """The response to request id; notifications on the way are kept."""
        while True:
            message = self.message(timeout)
            if "method" in message:
                self.notifications.append(message)
                continue
            assert message.get("id") == id, "expected the response to %r, got %r" % (id, message)
            return message

    def diagnostics(self, uri, timeout=20):
        """The next diagnostics published for uri (kept ones first)."""
        for i, n in enumerate(self.notifications):
            if n["method"] == "textDocument/publishDiagnostics" and n["params"]["uri"] == uri:
                del self.notifications[i]
                return n["params"]["diagnostics"]
        while True:
            message = self.message(timeout)
            if message.get("method") == "textDocument/publishDiagnostics":
                if message["params"]["uri"] == uri:
                    return message["params"]["diagnostics"]
            self.notifications.append(message)

    def until(self, uri, holds, timeout=20):
        """The diagnostics published for uri, read until holds(diagnostics) is true; None when
        it never is within the time limit."""
        try:
            while True:
                diagnostics = self.diagnostics(uri, timeout)
                if holds(diagnostics):
                    return diagnostics
        except AssertionError:
            return None

    def initialize(self, root=None, hierarchical=True):
        params = {"processId": None, "capabilities": {"textDocument": {
            "documentSymbol": {"hierarchicalDocumentSymbolSupport": hierarchical},
            "hover": {"contentFormat": ["markdown", "plaintext"]}}}}
        if root:
            params["rootUri"] = "file://" + root
        result = self.request("initialize", params)
        self.notify("initialized", {})
        return result

    def wait(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the server did not end within %d s" % timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
