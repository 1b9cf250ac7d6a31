"""A local HTTP server that counts what reaches it: each request's path goes on a line of the
log file. It answers "word=outside" to anyone (any origin may read it), so a movie that reaches it
can read the answer. It ends by itself after the given seconds.

    counting_server.py LOG SECONDS   prints its port on standard output once it listens
"""
import http.server
import sys
import threading


class Counting(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[1], "a") as log:
            log.write(self.path + "\n")
        body = b"word=outside"
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_POST = do_GET

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Counting)
print(server.server_address[1], flush=True)
threading.Timer(float(sys.argv[2]), server.shutdown).start()
server.serve_forever()
