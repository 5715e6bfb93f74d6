#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the program's web requests in tests.

Serves <root>/<path> for GET (a path ending in "/" serves <root>/<path>index); <file>.status holds another
status code, <file>.location a redirect target, <file>.delay the seconds to wait before answering. Every request is appended to the log as one JSON line
(method, path, content_type, body in hexadecimal). The chosen port is written to the port file once listening.
usage: https_stand_in.py ROOT LOG PORTFILE CERT KEY
"""
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

root, log_path, port_file, cert, key = sys.argv[1:6]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body):
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": self.command, "path": self.path,
                                  "content_type": self.headers.get("Content-Type", ""),
                                  "body_hex": body.hex()}) + "\n")

    def answer(self):
        local = self.path.split("?", 1)[0].lstrip("/")
        if local == "" or local.endswith("/"):
            local += "index"
        path = os.path.join(root, local)
        if os.path.exists(path + ".delay"):
            with open(path + ".delay", encoding="utf-8") as f:
                time.sleep(float(f.read().strip()))
        if os.path.exists(path + ".location"):
            with open(path + ".location", encoding="utf-8") as f:
                self.send_response(302)
                self.send_header("Location", f.read().strip())
                self.send_header("Content-Length", "0")
                self.end_headers()
            return
        status = 200
        if os.path.exists(path + ".status"):
            with open(path + ".status", encoding="utf-8") as f:
                status = int(f.read().strip())
        body = b""
        if os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
        elif status == 200:
            status, body = 404, b"not found"
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.record(b"")
        self.answer()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.record(self.rfile.read(length))
        self.answer()


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
