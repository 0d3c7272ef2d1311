#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves a folder on 127.0.0.1 as any static web server would, and prints the address.

With --reports DIR it also takes the web page's headless run reports: a POST to /report/NAME
is written to DIR/NAME.json.
"""
import argparse
import functools
import http.server
import os
import re
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}
    reports = None

    def do_POST(self):
        m = re.fullmatch(r'/report/([A-Za-z0-9_.-]+)', self.path)
        if not self.reports or not m or m.group(1).startswith('.'):
            self.send_error(404)
            return
        length = int(self.headers.get('Content-Length', 0))
        body = self.rfile.read(min(length, 1 << 20))
        path = os.path.join(self.reports, m.group(1) + '.json')
        with open(path + '.part', 'wb') as f:
            f.write(body)
        os.replace(path + '.part', path)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument('folder')
    p.add_argument('--port', type=int, default=0, help='0: any free port')
    p.add_argument('--reports', help='folder for the reports of headless runs')
    a = p.parse_args()
    Handler.reports = a.reports
    handler = functools.partial(Handler, directory=a.folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', a.port), handler)
    print(f'http://127.0.0.1:{server.server_address[1]}/coilrunner.html', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
