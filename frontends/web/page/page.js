// SPDX-License-Identifier: MIT
// The page around the program: the canvas, the keyboard and touch, the speaker through Web
// Audio, the high scores in local storage, the headless mode that reports a run:
//   coilrunner.html?headless&program=game&seed=N&stop-after=S&keys=URL&report=URL
// a run of the score server's table watched, then played on (coilrunner.html?run=ID), and the
// finished games sent to the score server the page is served by.
var CoilPage = (function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  // ?run=ID: the recording of the score server's run ID, from the page's own site.
  const run = params.get('run');
  const program = params.get('program') === 'game' || run !== null ? 'game' : 'title';
  const RATE = 48000;

  // Scripts and reports stay on the page's own site: a link cannot make the page fetch from
  // or post to anywhere else. They are paths on it, never whole addresses.
  function ownUrl(name) {
    const value = params.get(name);
    if (value === null) return null;
    if (/^[a-z][a-z0-9+.-]*:/i.test(value) || /^[\\/][\\/]/.test(value))
      throw new Error(name + ' must be on this site, as a path: ' + value);
    const url = new URL(value, location.href);
    if (url.origin !== location.origin) throw new Error(name + ' must be on this site: ' + value);
    return url.href;
  }

  function status(text) {
    const el = document.getElementById('status');
    if (el) el.textContent = text;
  }

  // --- The program's command line ---
  // A refusal is said on the status line and in the console, and posted to the report
  // address when there is one to post to, so that a waiting harness hears of it.
  let reportUrl = null;
  function refuse(message) {
    status(message);
    console.error('coilrunner: ' + message);
    if (reportUrl)
      fetch(reportUrl, {method: 'POST', headers: {'Content-Type': 'application/json'},
                        body: JSON.stringify({error: message})})
          .then(function () { document.title = 'reported'; });
  }
  let refusal = null;
  function own(name) {
    try {
      return ownUrl(name);
    } catch (e) {
      refusal = refusal || e.message;
      return null;
    }
  }
  // The report address first: the other refusals are posted to it.
  reportUrl = headless ? own('report') : null;
  if (refusal) refusal += ' (so this refusal is posted nowhere)';
  let keysUrl = own('keys');
  if (run !== null) {
    if (!/^[0-9]{1,18}$/.test(run)) refusal = refusal || 'run must be a run\'s number: ' + run;
    else if (keysUrl) refusal = refusal || 'run or keys, not both';
    else keysUrl = new URL('../api/v1/runs/' + run + '/keys', location.href).href;
  }
  if (params.get('program') !== null && !['game', 'title'].includes(params.get('program')))
    refusal = refusal || 'program must be game or title: ' + params.get('program');
  const args = [];
  if (headless) args.push('--headless');
  for (const name of ['seed', 'stop-after', 'speed'])
    if (params.get(name) !== null) args.push('--' + name, params.get(name));
  if (params.has('strict-keys')) args.push('--strict-keys');
  if (keysUrl) args.push('--keys', '/keys');
  // In play a recording is watched at its pace, then the player plays on.
  if (keysUrl && !headless) args.push('--continue', '--watch');
  Module.thisProgram = program;
  Module.arguments = args;
  Module.preRun = Module.preRun || [];
  if (refusal) {
    // The program does not start.
    Module.preRun.push(function () { addRunDependency('refused'); });
    refuse(refusal);
  } else if (keysUrl) {
    // The script's bytes as they are: the program reads them by its own rules (byte-order
    // marks, limits, errors), as it reads a file natively.
    Module.preRun.push(function () {
      addRunDependency('keys');
      fetch(keysUrl)
          .then(function (r) {
            if (!r.ok) throw new Error('key script ' + keysUrl + ': ' + r.status + ' ' + r.statusText);
            return r.arrayBuffer();
          })
          .then(function (bytes) {
            FS.writeFile('/keys', new Uint8Array(bytes));
            if (!headless) status(run !== null ? 'Watching run ' + run + ', then it is yours'
                                               : 'Watching the recording, then it is yours');
            removeRunDependency('keys');
          })
          .catch(function (e) { refuse(e.message); });
    });
  }

  // --- The score server ---
  // Served by a score server (its ../api/v1/config says it takes submissions), the page posts
  // the recording of a finished game to its ../api/v1/runs; anywhere else it sends nothing.
  // The program looks at the answers when it has control (status 0: none came, the body says
  // why).
  const SUBMIT_MS = 25000;  // the server waits up to 20 s for its check, as for the game
  const configUrl = new URL('../api/v1/config', location.href);
  let runsUrl = null;
  function scoreServer() {
    if (!runsUrl)
      runsUrl = fetch(configUrl, {redirect: 'error', cache: 'no-store'})
          .then(function (r) { return r.ok ? r.json() : null; })
          .then(function (config) {
            return config && config.submissions === true ? new URL('runs', configUrl).href : null;
          })
          .catch(function () { return null; });
    return runsUrl;
  }
  const answers = [];
  let submitting = 0;
  function submit(recording) {
    ++submitting;
    scoreServer()
        .then(function (url) {
          if (!url) return;
          const abort = new AbortController();
          const timer = setTimeout(function () { abort.abort(); }, SUBMIT_MS);
          return fetch(url, {method: 'POST', body: recording, redirect: 'error',
                             headers: {'Content-Type': 'text/plain; charset=utf-8'},
                             signal: abort.signal})
              .then(function (r) {
                return r.text().then(function (body) { answers.push({status: r.status, body: body}); });
              })
              .finally(function () { clearTimeout(timer); });
        })
        .catch(function (e) {
          answers.push({status: 0, body: 'cannot reach the score server: ' + e.message});
        })
        .finally(function () { --submitting; });
  }

  // --- Keys ---
  // F5 saves, F8 takes back five seconds, F9 loads the newest save (the program's GoingBackKey).
  const SPECIAL = {ArrowUp: 256, ArrowDown: 257, ArrowLeft: 258, ArrowRight: 259, F1: 260,
                   F5: 512, F8: 513, F9: 514, Escape: 27, Enter: 13, Backspace: 8, Tab: 9};
  const queue = [];
  function keyOf(e) {
    if (e.key in SPECIAL) return SPECIAL[e.key];
    if (e.ctrlKey || e.altKey || e.metaKey) return -1;
    const cp = e.key.codePointAt(0);
    return e.key.length === String.fromCodePoint(cp).length ? cp : -1;
  }

  // --- Sound ---
  let audio = null, gain = null, nextTime = 0, chunks = 0;
  let muted = params.has('mute');
  function startAudio() {
    if (headless || audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context({sampleRate: RATE});
    gain = audio.createGain();
    gain.gain.value = muted ? 0 : 1;
    gain.connect(audio.destination);
    if (!muted) audio.resume(); else audio.suspend();
  }
  function setMuted(on) {
    muted = on;
    if (gain) gain.gain.value = muted ? 0 : 1;
    // A suspended context costs nothing; the speaker's samples are dropped meanwhile.
    if (audio) {
      if (muted) audio.suspend(); else audio.resume();
    }
    const button = document.getElementById('mute');
    if (button) button.textContent = muted ? 'Sound off' : 'Sound on';
  }

  // --- Picture ---
  let canvas = null, context = null, image = null, pixels = 0;
  let dirtyTop = -1, dirtyBottom = -1, lastPaint = 0;
  // ?fps=N paints at most N frames a second (default: the display's rate).
  const frameMs = params.get('fps') ? 1000 / Math.max(1, Number(params.get('fps')) || 60) : 0;
  let pending = false;
  // One paint per display frame at most; with ?fps, a timer waits out the frames between, as
  // each frame request makes the browser produce a frame.
  function schedule() {
    if (pending) return;
    pending = true;
    const wait = frameMs ? lastPaint + frameMs - performance.now() - 4 : 0;
    if (wait > 0) setTimeout(function () { requestAnimationFrame(paint); }, wait);
    else requestAnimationFrame(paint);
  }
  function paint(time) {
    pending = false;
    lastPaint = time;
    // The program's memory can grow, which moves its buffer.
    if (!image || image.data.buffer !== HEAPU8.buffer)
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 320 * 200 * 4), 320, 200);
    context.putImageData(image, 0, 0, 0, dirtyTop, 320, dirtyBottom - dirtyTop);
    dirtyTop = dirtyBottom = -1;
  }
  function fit() {
    const box = document.getElementById('screen');
    // The original monitor's 4:3, letterboxed; pixels stay sharp.
    const w = Math.min(box.clientWidth, box.clientHeight * 4 / 3);
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
  }

  function setUp() {
    canvas = document.getElementById('canvas');
    if (!canvas) return;
    context = canvas.getContext('2d', {alpha: false});
    if (headless) return;
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('keydown', function (e) {
      startAudio();
      if (e.ctrlKey && !e.altKey && (e.key === 'm' || e.key === 'M')) {
        setMuted(!muted);
        e.preventDefault();
        return;
      }
      const key = keyOf(e);
      if (key < 0) return;
      e.preventDefault();
      queue.push(key);
    });
    const button = document.getElementById('mute');
    if (button) {
      setMuted(muted);
      button.addEventListener('click', function (e) {
        startAudio();
        setMuted(!muted);
        button.blur();
        e.stopPropagation();
      });
    }
    canvas.addEventListener('mousedown', startAudio);
    // Touch: a swipe steers, a tap is a key (space).
    let origin = null, swiped = false;
    canvas.addEventListener('touchstart', function (e) {
      startAudio();
      const t = e.changedTouches[0];
      origin = {x: t.clientX, y: t.clientY};
      swiped = false;
      e.preventDefault();
    }, {passive: false});
    canvas.addEventListener('touchmove', function (e) {
      if (!origin) return;
      const t = e.changedTouches[0];
      const dx = t.clientX - origin.x, dy = t.clientY - origin.y;
      const reach = Math.max(20, canvas.clientWidth / 30);
      if (Math.max(Math.abs(dx), Math.abs(dy)) < reach) return;
      queue.push(Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? 259 : 258) : (dy > 0 ? 257 : 256));
      origin = {x: t.clientX, y: t.clientY};
      swiped = true;
      e.preventDefault();
    }, {passive: false});
    canvas.addEventListener('touchend', function (e) {
      if (origin && !swiped) queue.push(32);
      origin = null;
      e.preventDefault();
    }, {passive: false});
    document.addEventListener('visibilitychange', function () {
      if (!audio) return;
      if (document.hidden) audio.suspend(); else if (!muted) audio.resume();
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp);
  else setUp();

  return {
    headless: headless,
    // For the measuring script: whether the speaker is heard.
    audioState: function () {
      if (!audio) return 'not started';
      return audio.state + (muted ? ', muted' : '') + ', ' + chunks + ' chunks played';
    },
    takeKey: function () { return queue.length ? queue.shift() : -1; },
    hidden: function () { return document.hidden; },
    // Rows y0..y1 of the pixels at ptr changed; they go to the canvas at the next frame.
    draw: function (ptr, y0, y1) {
      if (!context) return;
      if (ptr !== pixels) image = null;
      pixels = ptr;
      dirtyTop = dirtyTop < 0 ? y0 : Math.min(dirtyTop, y0);
      dirtyBottom = Math.max(dirtyBottom, y1);
      schedule();
    },
    sound: function (ptr, n) {
      if (!audio || audio.state !== 'running' || n <= 0) return;
      const now = audio.currentTime;
      // Starved (or just started): start a little ahead; far ahead: drop, to keep latency.
      if (nextTime < now + 0.01) nextTime = now + 0.04;
      if (nextTime > now + 0.3) return;
      const buffer = audio.createBuffer(1, n, RATE);
      buffer.copyToChannel(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + n), 0);
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(gain);
      source.start(nextTime);
      nextTime += n / RATE;
      ++chunks;
    },
    report: function (ptr, digest, code) {
      const bytes = HEAPU8.subarray(ptr, ptr + 16384);
      let text = '';
      for (let i = 0; i < bytes.length; i += 4096)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
      const body = JSON.stringify({screen: btoa(text), trace_sha256: digest});
      status('run ended with status ' + code + ', trace ' + digest);
      CoilPage.result = {status: code, trace_sha256: digest};
      if (!reportUrl) return;
      fetch(reportUrl, {method: 'POST', headers: {'Content-Type': 'application/json'}, body: body})
          .then(function () { document.title = 'reported'; })
          .catch(function (e) { status('report failed: ' + e.message); });
    },
    fail: refuse,
    // A message for the player (going back, a game's rank), as the window shows it over the
    // picture; the tests read them back.
    messages: [],
    message: function (text) {
      CoilPage.messages.push(text);
      status(text);
    },
    submit: submit,
    submissionsGoing: function () { return submitting; },
    takeAnswer: function (ptr, size) {
      if (!answers.length) return -1;
      const answer = answers.shift();
      stringToUTF8(answer.body, ptr, size);
      return answer.status;
    },
    // The browser's local storage; refused storage reads as empty and keeps nothing.
    stored: function (key) {
      try { return localStorage.getItem(key); } catch (e) { return null; }
    },
    store: function (key, text) {
      try {
        localStorage.setItem(key, text);
        return true;
      } catch (e) {
        return false;
      }
    },
    storedKeys: function (prefix) {
      const keys = [];
      try {
        for (let i = 0; i < localStorage.length; ++i) {
          const key = localStorage.key(i);
          if (key.startsWith(prefix) && !key.includes('\n')) keys.push(key.slice(prefix.length));
        }
      } catch (e) { /* storage refused: none */ }
      return keys;
    },
  };
})();
