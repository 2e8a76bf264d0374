#!/usr/bin/env python3
"""Serves the web build's page on 127.0.0.1, compressed, for the browser to keep and revalidate.

Usage: serve.py --root SITE_DIR [--port N]  (N = 0 picks a free port; the address is printed first)
Text, scripts and WebAssembly go out gzipped to a browser that accepts it (pictures and sounds are
compressed already). Every answer carries an ETag and "no-cache", so a later visit asks again and
gets "304 Not Modified" without the bytes when nothing changed, and the new files after a build.
"""
import argparse
import gzip
import http.server
import os
import pathlib
import sys
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css",
         ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
         ".webmanifest": "application/manifest+json", ".json": "application/json"}
# Already compressed: gzip would only cost time.
STORED = {".png", ".jpg", ".ogg"}


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers keep and revalidate HTTP/1.1 answers; an HTTP/1.0 one is fetched again every visit.
    protocol_version = "HTTP/1.1"
    compressed = {}
    lock = threading.Lock()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def _body(self, path, stat, gzipped):
        if not gzipped:
            return path.read_bytes()
        key = (str(path), stat.st_mtime_ns, stat.st_size)
        with self.lock:
            if key not in self.compressed:
                self.compressed[key] = gzip.compress(path.read_bytes(), compresslevel=6, mtime=0)
            return self.compressed[key]

    def do_GET(self):  # noqa: N802 - the base class's name
        self._answer(send_body=True)

    def do_HEAD(self):  # noqa: N802
        self._answer(send_body=False)

    def _answer(self, send_body):
        path = pathlib.Path(self.translate_path(self.path))
        if path.is_dir():
            path = path / "index.html"
        root = pathlib.Path(self.directory).resolve()
        try:
            resolved = path.resolve()
            resolved.relative_to(root)
            stat = resolved.stat()
        except (OSError, ValueError):
            self.send_error(404)
            return
        if not resolved.is_file():
            self.send_error(404)
            return
        gzipped = resolved.suffix not in STORED and "gzip" in self.headers.get("Accept-Encoding", "")
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}{"-gz" if gzipped else ""}"'
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return
        body = self._body(resolved, stat, gzipped)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(resolved.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        if send_body:
            self.wfile.write(body)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--root", required=True, type=pathlib.Path)
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args(argv[1:])
    if not (args.root / "index.html").is_file():
        print(f"serve.py: no page in {args.root}; build it with scripts/web", file=sys.stderr)
        return 1
    handler = lambda *a, **k: Handler(*a, directory=str(args.root), **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"Pyravel is served at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
