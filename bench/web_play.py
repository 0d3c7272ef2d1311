#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plays the web edition in headless Chromium as a player would, through the DevTools
protocol: the title, a key, the hand-over, the high-score table read from local storage, the
game with a few steering keys. Takes screenshots along the way and prints the CPU of the
browser while the title (4..12 s) and the game (28..44 s) play.

Usage: bench/web_play.py [--site build-web] [--shots DIR] [--size 1280x1024] [--query ?mute]
       [--touch] [--window] [--profile]
Needs Debian's python3-websocket (so it runs with the system's /usr/bin/python3).
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests',
                                'frontends', 'web'))
from devtools import start_chromium  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICK = os.sysconf('SC_CLK_TCK')


def tree_cpu(pid, by_kind=None):
    """CPU seconds of a process and all its descendants; by_kind, when given, is filled with
    the seconds of each kind of Chromium process (browser, renderer, gpu-process, ...)."""
    children = {}
    for d in os.listdir('/proc'):
        if not d.isdigit():
            continue
        try:
            with open(f'/proc/{d}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(d), fields))
    total, todo = 0.0, [pid]
    with open(f'/proc/{pid}/stat') as f:
        own = f.read().rsplit(')', 1)[1].split()
    total += (int(own[11]) + int(own[12])) / TICK
    while todo:
        for child, fields in children.get(todo.pop(), []):
            seconds = (int(fields[11]) + int(fields[12])) / TICK
            total += seconds
            todo.append(child)
            if by_kind is not None:
                kind = 'other'
                try:
                    # Chromium rewrites its command line into one string with spaces.
                    with open(f'/proc/{child}/cmdline') as f:
                        found = re.search(r'--type=([\w-]+)', f.read())
                    if found:
                        kind = found.group(1)
                except OSError:
                    pass
                by_kind[kind] = by_kind.get(kind, 0) + seconds
    return total


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument('--site', default=os.path.join(ROOT, 'build-web'))
    p.add_argument('--shots', help='folder for the screenshots')
    p.add_argument('--size', default='1280x1024')
    p.add_argument('--query', default='', help='appended to the address, e.g. ?fps=30')
    p.add_argument('--window', action='store_true',
                   help='a normal browser window (run it under Xvfb) instead of headless')
    p.add_argument('--touch', action='store_true',
                   help='start the game with a tap and steer by swipes instead of keys')
    p.add_argument('--profile', action='store_true',
                   help="print where the page's own code spends its time while the game plays")
    a = p.parse_args()
    tmp = tempfile.mkdtemp(prefix='coil-web-')
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, 'frontends', 'web', 'page', 'serve.py'), a.site],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    flags = [f'--window-size={a.size.replace("x", ",")}', '--autoplay-policy=user-gesture-required']
    if not a.window:
        flags.append('--headless')
    browser, page = start_chromium(f'{tmp}/profile', flags)
    try:
        shots = a.shots
        if shots:
            os.makedirs(shots, exist_ok=True)
        say = lambda *args: print(*args, flush=True)

        # A stored high-score table ("WEB" first), to see in the table that the page reads it.
        page.call('Page.navigate', url=url + '?headless')
        time.sleep(1)
        table = 'coilrunner-high-scores 1\n12345 7 "WEB"\n' + '0 0 "---"\n' * 11
        page.evaluate(f'localStorage.setItem("coilrunner-high-scores", {json.dumps(table)})')
        page.call('Page.navigate', url=url + a.query)
        start = time.monotonic()
        at = lambda t: time.sleep(max(0.0, start + t - time.monotonic()))
        at(4)
        c0, t0 = tree_cpu(browser.pid), time.monotonic()
        at(12)
        c1, t1 = tree_cpu(browser.pid), time.monotonic()
        say(f'browser CPU while the title plays: {100 * (c1 - c0) / (t1 - t0):.1f} % of a core')
        if shots:
            page.shot(f'{shots}/1-title.png')
        say('title, audio:', page.evaluate('CoilPage.audioState()'))
        if a.touch:
            page.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=1)
            page.touch([(640, 400)])  # a tap
        else:
            page.key(' ', 'Space', ' ', 32)
        at(12.8)
        if shots:
            page.shot(f'{shots}/2-handover.png')
        say('after the key, audio:', page.evaluate('CoilPage.audioState()'))
        steer = [('ArrowLeft', 37), ('ArrowUp', 38), ('ArrowRight', 39), ('ArrowDown', 40)]
        # Once the serpent is out, the table ("h") with the stored first row; the first
        # steering key ends it.
        at(26)
        page.key('h', 'KeyH', 'h', 72)
        at(27.5)
        if shots:
            page.shot(f'{shots}/3-high-scores.png')
        stored = page.evaluate('localStorage.getItem("coilrunner-high-scores")') or ''
        say('stored high scores, first row:', (stored.split('\n') + ['', ''])[1])
        # Play: a steering key every two seconds.
        at(28)
        k0, k1 = {}, {}
        c0, t0 = tree_cpu(browser.pid, k0), time.monotonic()
        if a.profile:
            page.call('Profiler.enable')
            page.call('Profiler.start')
        for i in range(8):
            name, code = steer[i % 4]
            if a.touch:
                dx, dy = {'ArrowLeft': (-1, 0), 'ArrowUp': (0, -1), 'ArrowRight': (1, 0),
                          'ArrowDown': (0, 1)}[name]
                page.touch([(640 + 20 * k * dx, 400 + 20 * k * dy) for k in range(5)])
            else:
                page.key(name, name, None, code)
            at(28 + 2 * (i + 1))
        c1, t1 = tree_cpu(browser.pid, k1), time.monotonic()
        if a.profile:
            profile = page.call('Profiler.stop')['profile']
            self_time = {}
            deltas = profile['timeDeltas']
            by_id = {n['id']: n for n in profile['nodes']}
            for sample, dt in zip(profile['samples'], deltas[1:] + [0]):
                f = by_id[sample]['callFrame']
                name = f['functionName'] or '(anonymous)'
                self_time[name] = self_time.get(name, 0) + dt
            for name, us in sorted(self_time.items(), key=lambda x: -x[1])[:15]:
                say(f'  {us / 1e3 / (t1 - t0) / 10:6.2f} %  {name}')
        if shots:
            page.shot(f'{shots}/4-game.png')
        say(f'browser CPU while the game plays: {100 * (c1 - c0) / (t1 - t0):.1f} % of a core '
            f'over {t1 - t0:.1f} s')
        for kind in sorted(k1):
            say(f'  {kind}: {100 * (k1[kind] - k0.get(kind, 0)) / (t1 - t0):.1f} %')
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
