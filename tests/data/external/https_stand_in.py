#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the program's web requests in tests.

Serves <root>/<path> for GET (a path ending in "/" or naming a folder serves <root>/<path>/index); <file>.status holds another
status code, <file>.location a redirect target (302, or the 3xx in <file>.status), <file>.delay seconds to wait before answering; <file>.1,
<file>.2, ... answer the first, second, ... request to the path (the last one the later ones; the count is kept
in <file>.count). <root>/.auth
("user:password" and an application key, one a line) makes every request need basic authentication (401)
and the key in "cipres-appkey" (403). Every request is appended to the log as one JSON line (method, path,
content_type, the names of the headers sent, whether credentials and key were right, body in hexadecimal);
secrets are not logged. The
chosen port is written to the port file once listening; the server ends itself after 20 minutes.
usage: https_stand_in.py ROOT LOG PORTFILE CERT KEY
"""
import base64
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

root, log_path, port_file, cert, key = sys.argv[1:6]
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def access(self):
        """None when open, else (authorised, key right)."""
        auth_file = os.path.join(root, ".auth")
        if not os.path.exists(auth_file):
            return None
        with open(auth_file, encoding="utf-8") as f:
            lines = f.read().splitlines()
        given = self.headers.get("Authorization", "")
        expected = "Basic " + base64.b64encode(lines[0].encode()).decode()
        return given == expected, self.headers.get("cipres-appkey", "") == lines[1]

    def record(self, body, access):
        entry = {"method": self.command, "path": self.path,
                 "content_type": self.headers.get("Content-Type", ""),
                 "headers": sorted(name.lower() for name in self.headers.keys()), "body_hex": body.hex()}
        if access is not None:
            entry["auth_ok"], entry["key_ok"] = access
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def refuse(self, status):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def answer(self, access):
        if access is not None and not access[0]:
            return self.refuse(401)
        if access is not None and not access[1]:
            return self.refuse(403)
        local = self.path.split("?", 1)[0].lstrip("/")
        if local == "" or local.endswith("/"):
            local += "index"
        path = os.path.join(root, local)
        if os.path.isdir(path):
            path = os.path.join(path, "index")
        if os.path.exists(path + ".delay"):
            with open(path + ".delay", encoding="utf-8") as f:
                time.sleep(float(f.read().strip()))
        if os.path.exists(path + ".1"):
            # The count lives beside the answers, so that emptying the root starts it again.
            with lock:
                try:
                    with open(path + ".count", encoding="utf-8") as f:
                        n = int(f.read().strip()) + 1
                except (OSError, ValueError):
                    n = 1
                with open(path + ".count", "w", encoding="utf-8") as f:
                    f.write(str(n))
            while n > 1 and not os.path.exists(path + "." + str(n)):
                n -= 1
            path = path + "." + str(n)
        if os.path.exists(path + ".location"):
            code = 302
            if os.path.exists(path + ".status"):
                with open(path + ".status", encoding="utf-8") as f:
                    code = int(f.read().strip())
            with open(path + ".location", encoding="utf-8") as f:
                self.send_response(code)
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
        access = self.access()
        self.record(b"", access)
        self.answer(access)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        access = self.access()
        self.record(self.rfile.read(min(length, 1 << 24)), access)
        self.answer(access)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
threading.Timer(1200, lambda: os._exit(0)).start()
server.serve_forever()
