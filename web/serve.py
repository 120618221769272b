#!/usr/bin/env python3
"""Serves the built page on localhost with the security headers it is meant
to have, which a static host should send as well: the page and its worker
may load only the site's own files and may connect nowhere. (The page also
carries its policy in a meta tag; a worker's policy can only come with its
own response.)

Usage: serve.py SITE_DIR [--port 8000]
"""
import argparse
import functools
import http.server

PAGE_POLICY = ("default-src 'self'; script-src 'self'; worker-src 'self'; connect-src 'none'; "
               "img-src 'self' data:; style-src 'self'; form-action 'none'; base-uri 'none'")
# The worker compiles the engine's WebAssembly.
WORKER_POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'none'"


def policy_for(path):
    return WORKER_POLICY if path.split("?")[0].endswith("worker.js") else PAGE_POLICY


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Content-Security-Policy", policy_for(self.path))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    handler = functools.partial(SiteHandler, directory=args.site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
