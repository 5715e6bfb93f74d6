#!/usr/bin/env python3
"""Loopback HTTP stand-in for the Vorel service in tests.

A request for PATH?QUERY is answered from <root>/PATH@<QUERY percent-encoded> (or <root>/PATH without a
query): 404 when missing. Beside a reply file, <file>.status holds another status code and <file>.delay a
wait in seconds before answering (at most 10: a silent server). A POST answered from a
<file>.rows template instead gives one reply line per line of the body: the template with {np}, {pos}, {aa}
and {n} (the line's number) filled in. Every request is appended to the log as one
JSON line (method, path with its query, content_type, body in hexadecimal). The port is written to the port
file once listening. The server ends after 5000 requests, after 15 minutes, or when its parent has gone.
usage: vorel_stand_in.py ROOT LOG PORTFILE
"""
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

root, log_path, port_file = sys.argv[1:4]
parent = os.getppid()
served = 0
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body):
        global served
        with lock:
            served += 1
            with open(log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "content_type": self.headers.get("Content-Type", ""),
                                      "body_hex": body.hex()}) + "\n")

    def answer(self, body_in=b""):
        local, _, query = self.path.partition("?")
        local = local.lstrip("/")
        if ".." in local.split("/"):
            local = "refused"
        if query:
            local += "@" + urllib.parse.quote(query, safe="")
        path = os.path.join(root, local)
        if os.path.exists(path + ".delay"):
            with open(path + ".delay", encoding="utf-8") as f:
                time.sleep(min(10.0, float(f.read().strip())))
        status = 200
        if os.path.exists(path + ".status"):
            with open(path + ".status", encoding="utf-8") as f:
                status = int(f.read().strip())
        body = b""
        if os.path.isfile(path + ".rows"):
            with open(path + ".rows", encoding="utf-8") as f:
                template = f.read().strip()
            lines = []
            for n, line in enumerate(body_in.decode("utf-8", "replace").splitlines()):
                fields = line.replace(",", " ").split()
                if len(fields) == 3:
                    lines.append(template.format(np=fields[0], pos=fields[1], aa=fields[2], n=n))
            body = ("\n".join(lines) + "\n").encode("utf-8")
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                body = f.read()
        elif status == 200:
            status, body = 404, b"not found"
        try:
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass

    def do_GET(self):
        self.record(b"")
        self.answer()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        self.answer(body)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True


def watch():
    start = time.time()
    while True:
        time.sleep(0.5)
        if served >= 5000 or time.time() - start > 900 or os.getppid() != parent:
            server.shutdown()
            return


threading.Thread(target=watch, daemon=True).start()
with open(port_file + ".part", "w", encoding="utf-8") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".part", port_file)
server.serve_forever()
