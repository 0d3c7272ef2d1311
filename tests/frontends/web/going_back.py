#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's going back, played in headless Chromium through the DevTools protocol: F5 saves
into the browser's storage, F8 takes back five seconds, F9 loads the save, and play goes on
after each (the status line says so, the picture moves on, the save matches its replay).

Usage: tests/frontends/web/going_back.py URL   (the page's address, as serve.py prints it)
Needs Debian's python3-websocket (so it runs with the system's /usr/bin/python3).
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from devtools import start_chromium  # noqa: E402


class Page(devtools.Page):
    def status(self):
        return self.evaluate('document.getElementById("status").textContent')

    def picture(self):
        return self.evaluate('document.getElementById("canvas").toDataURL()')

    def wait_status(self, start, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            text = self.status() or ''
            if text.startswith(start):
                return text
            time.sleep(0.1)
        sys.exit(f'going back: the status line says "{self.status()}", not "{start}..."')

    def goes_on(self, what):
        # Play goes on: the picture moves within a few seconds, and nothing says it failed.
        before = self.picture()
        for _ in range(50):
            time.sleep(0.1)
            if self.picture() != before:
                return
        sys.exit(f'going back: the picture stands still after {what}')


def main():
    url = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix='coil-web-back-')
    browser, page = start_chromium(f'{tmp}/profile', ['--headless'], Page)
    try:
        # The game at four times the pace, so that a few seconds of play are soon there.
        page.call('Page.navigate', url=url + '?program=game&seed=7&speed=4')
        time.sleep(2)
        page.key('F5', key_code=116)
        saved = page.wait_status('Saved ')
        stored = page.evaluate(
            'Object.keys(localStorage).filter(k => k.startsWith("coilrunner-save/"))')
        if len(stored) != 1 or 'coilrunner-save/' + saved[len('Saved '):] != stored[0]:
            sys.exit(f'going back: "{saved}", but the storage holds {stored}')
        time.sleep(2.5)  # ten seconds of play at the pace
        page.key('F8', key_code=119)
        page.wait_status('Back to ')
        page.goes_on('F8')
        page.key('F9', key_code=120)
        page.wait_status('Loaded ')
        page.goes_on('F9')
        time.sleep(1)
        if not page.status().startswith('Loaded '):  # a save that did not match says so
            sys.exit(f'going back: after F9 the status line says "{page.status()}"')
        print('web: going-back: F5 saved, F8 and F9 went back, play went on')
    finally:
        os.killpg(browser.pid, 9)
        browser.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
