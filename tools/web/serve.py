"""Serves a folder on 127.0.0.1 for the browser build: the page, the module and its data.

    python3 tools/web/serve.py --directory build-web/site [--port N]

Without --port the first free port from 8080 is taken. Prints the address, then serves until
interrupted. The test driver (tests/web/browser_test.py) uses Server from here as well.
"""

import argparse
import functools
import http.server
import socketserver
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".svg": "image/svg+xml",
    }

    def end_headers(self):
        # A rebuilt module must never meet a stale page or data package.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, directory, port=0, verbose=False):
        self.verbose = verbose
        super().__init__(("127.0.0.1", port), functools.partial(Handler, directory=directory))

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]

    def start(self):
        threading.Thread(target=self.serve_forever, daemon=True).start()
        return self


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int)
    args = parser.parse_args()
    ports = [args.port] if args.port is not None else range(8080, 8180)
    for port in ports:
        try:
            server = Server(args.directory, port, verbose=True)
            break
        except OSError as e:
            last = e
    else:
        sys.exit("serve: no free port (%s)" % last)
    print("Garage Racer is at %s (Ctrl-C stops the server)" % server.url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
