# SPDX-License-Identifier: MIT
"""The web edition served by a real coilrunner-scores: a game finished in the page reaches the
table (the same entry the native game's submission of that game finds), the table page links
its run to the page, the page plays that run's recording exactly as the native game does, and
watches it in play; links that name another site are refused. Last, a site that says it takes
submissions and refuses them: the page says why.
Usage: scores.py NATIVE_BUILD_DIR WEB_DIR (Debian's python3-websocket, so /usr/bin/python3)."""
import functools
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')


def get(url):
    with urllib.request.urlopen(url, timeout=30) as r:
        return r.read().decode()


def wait_for(page, expression, seconds):
    """The value of `expression` in the page once it is truthy, or None after `seconds`."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        value = page.evaluate(expression)
        if value:
            return value
        time.sleep(0.2)
    return None


def open_page(page, url):
    page.call('Page.navigate', url=url)
    # The new document's own page object, not the last one's.
    wait_for(page, f"location.href === {json.dumps(url)} && typeof CoilPage === 'object'", 20)


def status_line(page):
    return page.evaluate("document.getElementById('status').textContent")


class Refusing(http.server.SimpleHTTPRequestHandler):
    """A site that says it takes submissions and refuses each, with a control byte in why."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm'}

    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == '/api/v1/config':
            return self.answer(200, {'version': 'any', 'submissions': True})
        return super().do_GET()

    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length', 0)))
        self.answer(422, {'error': 'not today\x1b[2J'})

    def log_message(self, *args):
        pass


def main():
    native, site = sys.argv[1:3]
    version = subprocess.run([f'{native}/game', '--version'], capture_output=True, text=True,
                             check=True).stdout.split()[-1]
    tmp = tempfile.mkdtemp(prefix='web-scores-')
    server = browser = None
    failures = []

    def check(ok, what):
        print(f"web scores: {what}: {'ok' if ok else 'FAILED'}")
        if not ok:
            failures.append(what)

    try:
        # The golden played game as a recording of this version, played on past its table.
        played = open(os.path.join(ROOT, 'tests/golden/played.keys')).read()
        played = played[:played.index('# end')]
        played = played.replace('# seed 1\n', f'# seed 1\n# version {version}\n')
        shutil.copytree(site, f'{tmp}/site')
        with open(f'{tmp}/site/finished.keys', 'w') as f:
            f.write(played + '# end 2000.000000000\n')

        port = devtools.free_port()
        url = f'http://127.0.0.1:{port}'
        server = subprocess.Popen([f'{native}/coilrunner-scores', '--listen', f'127.0.0.1:{port}',
                                   '--database', f'sqlite:{tmp}/scores.sqlite',
                                   '--web', f'{tmp}/site'],
                                  stderr=open(f'{tmp}/server.log', 'w'))
        for _ in range(100):
            try:
                get(url + '/healthz')
                break
            except OSError:
                time.sleep(0.1)

        browser, page = devtools.start_chromium(f'{tmp}/profile', ['--headless'])

        # Games finished in the page: headless, the page plays the recording (the golden game,
        # then a game without keys that also enters the table) and sends each.
        open_page(page, url + '/play/?headless&program=game&keys=finished.keys')
        wait_for(page, 'CoilPage.result', 40)
        messages = page.evaluate('CoilPage.messages') or []
        # The two are verified side by side: either may be stored first, and so be run 1.
        check(sorted(messages) in (['Rank 1 of 1', 'Rank 2 of 2'], ['Rank 1 of 1', 'Rank 1 of 2']),
              f'the page says the ranks that came back ({messages})')
        table = json.loads(get(url + '/api/v1/scores'))['scores']
        check([r['score'] for r in table][:1] == [237400] and len(table) == 2,
              f'the games are in the table ({table})')
        golden, other = (table[0]['id'], table[1]['id']) if len(table) == 2 else (1, 2)
        # The native game's submissions of the same games find the page's entries.
        native_answer = subprocess.run(
            [f'{native}/game', '--headless', '--keys', f'{tmp}/site/finished.keys',
             '--scores-server', url], capture_output=True, text=True)
        again = json.loads(get(url + '/api/v1/scores'))['scores']
        check(native_answer.returncode == 0 and again == table,
              f'the native submissions find the same entries ({native_answer.stderr.strip()})')

        # The table page's link plays the run's recording: headless, exactly as natively.
        links = re.findall(r'href="(/play/\?run=\d+)"', get(url + '/'))
        check(links == [f'/play/?run={golden}', f'/play/?run={other}'],
              f'the table page links each run to the page ({links})')
        link = url + f'/play/?run={golden}'
        with open(f'{tmp}/run.keys', 'w') as f:
            f.write(get(url + f'/api/v1/runs/{golden}/keys'))
        subprocess.run([f'{native}/game', '--headless', '--keys', f'{tmp}/run.keys',
                        '--trace', f'{tmp}/run.trace'], check=True)
        expected = hashlib.sha256(open(f'{tmp}/run.trace', 'rb').read()).hexdigest()
        open_page(page, link + '&headless')
        result = wait_for(page, 'CoilPage.result', 40) or {}
        check(result.get('trace_sha256') == expected,
              f"the run replayed in the page has the native trace ({result.get('trace_sha256')})")

        # In play the page watches it at its pace, and the picture moves on; nothing is sent.
        open_page(page, link + '&speed=4&mute')
        said = wait_for(page, "document.getElementById('status').textContent.includes('Watching')"
                        " && document.getElementById('status').textContent", 10)
        check(bool(said) and f'Watching run {golden}' in said, f'the page watches the run ({said})')
        picture = "document.getElementById('canvas').toDataURL()"
        time.sleep(1)
        before = page.evaluate(picture)
        time.sleep(1)
        posts = open(f'{tmp}/server.log').read().count('POST /api/v1/runs')
        check(page.evaluate(picture) != before and posts == 4,
              f'the watched run moves on and is not sent ({posts} submissions in all)')

        # Recordings only from the page's own site, by a run's number or a path.
        for query, words in [('run=1%3B//elsewhere.invalid', "run must be a run's number"),
                             ('keys=//elsewhere.invalid/x.keys', 'must be on this site'),
                             ('keys=http://elsewhere.invalid/x.keys', 'must be on this site'),
                             ('run=1&keys=finished.keys', 'run or keys, not both')]:
            open_page(page, f'{url}/play/?{query}')
            said = wait_for(page, f"document.getElementById('status').textContent.includes("
                            f"{json.dumps(words)}) && document.getElementById('status')"
                            ".textContent", 10)
            check(bool(said), f'{query} is refused ({status_line(page)})')

        # A refusal is said on the status line, escaped.
        refusing = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Refusing, directory=f'{tmp}/site'))
        threading.Thread(target=refusing.serve_forever, daemon=True).start()
        open_page(page, f'http://127.0.0.1:{refusing.server_address[1]}/coilrunner.html?headless'
                  '&program=game&keys=finished.keys&stop-after=340')
        wait_for(page, 'CoilPage.result', 40)
        messages = page.evaluate('CoilPage.messages') or []
        # The escape is no escape by then: the answer's \u001b is read as '?'.
        check(messages == ['score server: the server answered 422: not today?[2J'],
              f'the page says why the site refused the game ({messages})')
        refusing.shutdown()
    finally:
        if browser:
            os.killpg(browser.pid, 9)
            browser.wait()
        if server:
            server.terminate()
            server.wait()
        if failures:
            print(open(f'{tmp}/server.log').read(), file=sys.stderr)
        shutil.rmtree(tmp, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
