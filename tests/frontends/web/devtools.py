# SPDX-License-Identifier: MIT
"""A page in headless Chromium, driven through the DevTools protocol: what the web tests and
the web benchmark share. Needs Debian's python3-websocket."""
import base64
import json
import socket

import websocket


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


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
