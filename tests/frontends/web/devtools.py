# SPDX-License-Identifier: MIT
"""A page in headless Chromium, driven through the DevTools protocol: what the web tests and
the web benchmark share. Needs Debian's python3-websocket."""
import base64
import json
import os
import socket
import subprocess
import time
import urllib.request

import websocket


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def start_chromium(profile, flags=(), page_class=None):
    """Chromium with a profile of its own, listening for DevTools on a free port: the browser's
    process (the caller ends its process group) and its page, a `page_class` (Page)."""
    port = free_port()
    flags = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', f'--user-data-dir={profile}',
             f'--remote-debugging-port={port}', *flags]
    if os.getuid() == 0:
        flags.append('--no-sandbox')
    browser = subprocess.Popen(['chromium', *flags, 'about:blank'], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    targets = []
    for _ in range(100):
        try:
            targets = json.load(urllib.request.urlopen(f'http://127.0.0.1:{port}/json'))
            break
        except OSError:
            time.sleep(0.1)
    try:
        page = (page_class or Page)(next(t for t in targets if t['type'] == 'page')['webSocketDebuggerUrl'])
    except Exception:
        os.killpg(browser.pid, 9)
        browser.wait()
        raise
    page.call('Page.enable')
    return browser, page


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get('id') == self.next_id:
                if 'error' in msg:
                    raise RuntimeError(f'{method}: {msg["error"]}')
                return msg.get('result', {})

    def key(self, key, code=None, text=None, key_code=0):
        """A key pressed and let go; `code` is the key's name when not given."""
        common = {'key': key, 'code': code or key, 'windowsVirtualKeyCode': key_code}
        self.call('Input.dispatchKeyEvent', type='keyDown', text=text or '', **common)
        self.call('Input.dispatchKeyEvent', type='keyUp', **common)

    def touch(self, points):
        """One finger down at the first point, through the others, up at the last."""
        kinds = ['touchStart'] + ['touchMove'] * (len(points) - 1)
        for kind, (x, y) in zip(kinds, points):
            self.call('Input.dispatchTouchEvent', type=kind, touchPoints=[{'x': x, 'y': y}])
        self.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def evaluate(self, expression):
        return self.call('Runtime.evaluate', expression=expression,
                         returnByValue=True)['result'].get('value')

    def shot(self, path):
        data = self.call('Page.captureScreenshot', format='png')['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))
