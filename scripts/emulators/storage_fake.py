#!/usr/bin/env python3
"""A loopback stand-in for the file service's v0 routes, for tests and trials
on this machine (the service's own emulator needs a newer Java than Debian 12
has). Objects live in memory; every call but a download by token needs an
"Authorization: Firebase <token>" header.

  POST   /v0/b/<bucket>/o?name=<path>   X-Goog-Upload-Command: start
  POST   /upload/<id>                    X-Goog-Upload-Command: upload, finalize
  GET    /v0/b/<bucket>/o/<path>         metadata (with downloadTokens)
  GET    /v0/b/<bucket>/o/<path>?alt=media[&token=<t>]
  DELETE /v0/b/<bucket>/o/<path>
"""
import argparse
import json
import threading
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

objects = {}   # (bucket, path) -> {"data": bytes, "meta": dict}
pending = {}   # upload id -> (bucket, path, content type)
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # nothing is logged: addresses carry tokens
        pass

    def answer(self, status, body=b"", headers=None, content_type="application/json"):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def error(self, status, message):
        self.answer(status, {"error": {"code": status, "message": message}})

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def authorized(self):
        return self.headers.get("Authorization", "").startswith("Firebase ")

    def route(self):
        url = urlsplit(self.path)
        parts = url.path.split("/")
        query = parse_qs(url.query)
        # ['', 'v0', 'b', bucket, 'o', path?]
        if len(parts) >= 5 and parts[1] == "v0" and parts[2] == "b" and parts[4] == "o":
            bucket = unquote(parts[3])
            path = unquote("/".join(parts[5:])) if len(parts) > 5 else None
            return bucket, path, query
        return None, None, query

    def do_POST(self):
        data = self.body()
        if self.path.startswith("/upload/"):
            upload = self.path[len("/upload/"):]
            with lock:
                target = pending.pop(upload, None)
            if target is None:
                return self.error(404, "No such upload.")
            if "finalize" not in self.headers.get("X-Goog-Upload-Command", ""):
                return self.error(400, "Only single-request uploads are supported.")
            bucket, path, content_type = target
            meta = {"name": path, "bucket": bucket, "size": str(len(data)),
                    "contentType": content_type, "downloadTokens": str(uuid.uuid4())}
            with lock:
                objects[(bucket, path)] = {"data": data, "meta": meta}
            return self.answer(200, meta, {"X-Goog-Upload-Status": "final"})
        bucket, path, query = self.route()
        if bucket is None or path is not None:
            return self.error(404, "Not Found.")
        if not self.authorized():
            return self.error(401, "Unauthenticated.")
        if self.headers.get("X-Goog-Upload-Command") != "start" or "name" not in query:
            return self.error(400, "Only resumable uploads are supported.")
        name = query["name"][0]
        try:
            meta = json.loads(data or b"{}")
        except ValueError:
            meta = {}
        upload = uuid.uuid4().hex
        with lock:
            pending[upload] = (bucket, name, meta.get("contentType", "application/octet-stream"))
        host = self.headers.get("Host")
        return self.answer(200, b"", {"X-Goog-Upload-URL": "http://%s/upload/%s" % (host, upload),
                                      "X-Goog-Upload-Status": "active"})

    def do_GET(self):
        bucket, path, query = self.route()
        if bucket is None or not path:
            return self.error(404, "Not Found.")
        with lock:
            obj = objects.get((bucket, path))
        if obj is None:
            return self.error(404, "Not Found.")
        if query.get("alt") == ["media"]:
            token = query.get("token", [None])[0]
            if not self.authorized() and token not in obj["meta"]["downloadTokens"].split(","):
                return self.error(403, "Permission denied.")
            return self.answer(200, obj["data"], content_type=obj["meta"]["contentType"])
        if not self.authorized():
            return self.error(401, "Unauthenticated.")
        return self.answer(200, obj["meta"])

    def do_DELETE(self):
        bucket, path, _ = self.route()
        if bucket is None or not path:
            return self.error(404, "Not Found.")
        if not self.authorized():
            return self.error(401, "Unauthenticated.")
        with lock:
            gone = objects.pop((bucket, path), None)
        if gone is None:
            return self.error(404, "Not Found.")
        return self.answer(204)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
