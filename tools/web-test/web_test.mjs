// The shipped browser build (make dist) played in the system's Chromium, headless, as a phone (390 x 844
// CSS pixels, touch, device pixel ratio 2), served compressed by the project's own server: the browser
// finds it installable with a sound manifest, it loads, the splash hands over to the game, a touch on the
// play button starts play, a swipe changes lane, the track is on screen, the share button opens the
// browser's share sheet; then with the network gone (the server stopped) the page comes back from its
// service worker, the built-in player passes a level, and what was saved (a setting, the coins earned,
// the level reached) survives the offline reloads, a character is browsed (by a drag and by the arrows),
// bought and selected by touch, and the screen is kept awake while the page is in front. Last, Lighthouse
// audits the page as a phone would see it.
//
//   node tools/web-test/web_test.mjs DIST_WEB_DIR [--shots DIR]
//
// Exits 0 when every check passes, 1 on a failure, and 77 (a skip, said loudly) when there is no
// Chromium to run. CHROMIUM (or CHROME_PATH) names the browser; otherwise `chromium` on PATH.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const buildDir = args[0];
const shotsDir = args.includes('--shots') ? args[args.indexOf('--shots') + 1] : null;
// The desktop binary, to replay the page's recording headless (left out: the replay is not checked).
const replayer = args.includes('--replayer') ? args[args.indexOf('--replayer') + 1] : null;
if (!buildDir || !fs.existsSync(path.join(buildDir, 'index.html'))) {
  console.error(`web test: no browser build in ${buildDir} (run make dist)`);
  process.exit(1);
}

function findChromium() {
  const named = process.env.CHROMIUM || process.env.CHROME_PATH;
  if (named) return fs.existsSync(named) ? named : null;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim() || null;
    } catch {}
  }
  return null;
}
const chromiumPath = findChromium();
if (!chromiumPath) {
  console.error('web test: SKIPPED - no Chromium found (install Debian\'s chromium, or set CHROMIUM)');
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = await import(path.join(here, 'node_modules/playwright-core/index.mjs')));
} catch (e) {
  console.error(`web test: playwright-core is not installed in ${here} (run tools/deps.sh): ${e.message}`);
  process.exit(1);
}

// The project's own server (make serve), on loopback, under a path of its own: the build must work
// from any folder of a host.
const root = path.resolve(buildDir);
const { startServer } = await import(path.join(here, '../web/serve.mjs'));
const hostRoot = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbleron-host-'));
// A copy: the test puts a newer build's worker in its place later.
const hosted = path.join(hostRoot, 'games');
fs.cpSync(root, hosted, { recursive: true });
const server = await startServer(hostRoot);
const base = `http://127.0.0.1:${server.address().port}/games/`;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// What a phone downloads to start: the code, compressed as a web server sends it.
{
  const code = fs.readdirSync(root).filter((f) => f.endsWith('.wasm') || f.endsWith('.js'));
  const bytes = code.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(path.join(root, f)), { level: 9 }).length, 0);
  check(code.length >= 2 && bytes < 2 * 1024 * 1024,
        `the code (${code.join(', ')}) is under 2 MB compressed: ${(bytes / 1024).toFixed(0)} KB`);
}

// Served as a good host serves it: compressed where the browser accepts it, the wasm by its type (so it
// compiles while it downloads), content-named files kept, the page checked again at every visit.
const fetchHead = (name, encoding) => new Promise((resolve, reject) => {
  http.get(base + name, { headers: { 'accept-encoding': encoding } }, (res) => { res.resume(); resolve(res.headers); })
    .on('error', reject);
});
{
  const wasm = fs.readdirSync(root).find((f) => f.endsWith('.wasm'));
  const br = await fetchHead(wasm, 'gzip, deflate, br');
  const gz = await fetchHead(wasm, 'gzip');
  const page = await fetchHead('', 'br');
  check(br['content-encoding'] === 'br' && gz['content-encoding'] === 'gzip' && br['content-type'] === 'application/wasm' &&
        /immutable/.test(br['cache-control']) && page['content-encoding'] === 'br' && page['cache-control'] === 'no-cache',
        `the server sends the compressed copies, the wasm as application/wasm, the page uncached (${wasm}: ` +
        `${br['content-encoding']}, ${gz['content-encoding']}, ${br['content-type']}, ${br['cache-control']}; page: ${page['cache-control']})`);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbleron-web-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  headless: true,
  // tumbleron.test is this machine under a name that is not loopback's: a page served there is not a
  // secure context, as a phone reaching a developer's machine by its address sees it.
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP tumbleron.test 127.0.0.1'],
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
});
const page = browser.pages()[0] || (await browser.newPage());
// The browser's share sheet, as a phone's would take it: what it is handed is kept for the checks.
await page.addInitScript(() => {
  window.sharedWithSheet = [];
  navigator.share = (data) => {
    window.sharedWithSheet.push({ title: data.title, text: data.text, files: (data.files || []).map((f) => f.name) });
    return Promise.resolve();
  };
  navigator.canShare = () => true;
  // The screen wake lock, as a phone's browser grants it; and a page that can be put away and shown
  // again (window.pageHidden), as switching apps does.
  window.wakeLockLog = [];
  const sentinel = () => {
    const listeners = [];
    const lock = {
      released: false,
      addEventListener: (type, f) => { if (type === 'release') listeners.push(f); },
      release: () => {
        if (!lock.released) { lock.released = true; window.wakeLockLog.push('release'); listeners.forEach((f) => f()); }
        return Promise.resolve();
      },
    };
    return lock;
  };
  Object.defineProperty(navigator, 'wakeLock', {
    value: { request: (type) => { window.wakeLockLog.push('request ' + type); return Promise.resolve(sentinel()); } },
  });
  window.pageHidden = false;
  Object.defineProperty(document, 'visibilityState', { get: () => (window.pageHidden ? 'hidden' : 'visible') });
  Object.defineProperty(document, 'hidden', { get: () => window.pageHidden });
  // The wasm compiled as it downloads, not after.
  window.streamed = 0;
  const stream = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function(...args) {
    return stream.apply(this, args).then((result) => { window.streamed++; return result; });
  };
  window.vibrations = [];
  navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
});
let events = [];
const errors = [];
page.on('console', (m) => {
  const text = m.text();
  if (text.startsWith('{')) {
    try { events.push(JSON.parse(text)); return; } catch {}
  }
  if (m.type() === 'error') errors.push(text);
});
page.on('pageerror', (e) => errors.push(e.message));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) { check(false, `${what} (waited ${seconds} s)`); return null; }
    await sleep(100);
  }
}
const state = () => page.evaluate(() => JSON.parse(Module.ccall('tumbleron_state', 'string', [], [])));
const element = (name) => page.evaluate((n) => JSON.parse(Module.ccall('tumbleron_element', 'string', ['string'], [n])), name);
// Drawing-buffer pixels from the bottom left, to the page's CSS pixels from the top left.
async function toPage(x, y) {
  return page.evaluate(([px, py]) => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { x: r.left + px * r.width / c.width, y: r.top + (c.height - py) * r.height / c.height };
  }, [x, y]);
}
const started = () => page.evaluate(() => typeof Module !== 'undefined' && !!Module.calledRun && (window.tumbleron.frames || 0) > 2);
const seen = (type, test = () => true) => events.some((e) => e.type === type && test(e));

try {
  // Loads, draws, and starts on the splash screen when there is one.
  await page.goto(base + '?trace');
  if (!(await until('the page starts its frame loop', started))) throw new Error('not started');
  check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);
  check((await page.evaluate(() => window.streamed)) === 1, 'the wasm is compiled while it downloads (instantiateStreaming)');
  const firstScreen = events.find((e) => e.type === 'screen');
  check(!!firstScreen, 'the trace reaches the page\'s console');

  // Installable: the browser's own verdict and its reading of the manifest, once the service worker
  // has taken the page over.
  const cdp = await browser.newCDPSession(page);
  check(!!(await until('the service worker controls the page',
                       () => page.evaluate(() => !!navigator.serviceWorker.controller), 30)),
        'the service worker takes the page over on the first visit');
  const installability = await cdp.send('Page.getInstallabilityErrors');
  check(installability.installabilityErrors.length === 0,
        `the browser finds the page installable (${JSON.stringify(installability.installabilityErrors)})`);
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  const icon = (size, purpose) => (parsed.icons || []).some((i) => i.sizes === size && i.purpose === purpose);
  check(manifest.errors.length === 0 && parsed.display === 'fullscreen' && parsed.orientation === 'portrait' &&
        parsed.start_url === './' && icon('192x192', 'maskable') && icon('512x512', 'maskable') &&
        icon('192x192', 'any') && icon('512x512', 'any'),
        `the manifest parses with no errors, full screen in portrait, with 192 and 512 px icons for any ` +
        `shape and maskable (${JSON.stringify(manifest.errors)})`);
  const tap = async (name) => {
    const e = await element(name);
    if (!e.shown) return false;
    const at = await toPage(e.x + e.width / 2, e.y + e.height / 2);
    await page.touchscreen.tap(at.x, at.y);
    return true;
  };
  // The buttons slide in as a screen or group opens: a touch is made once the button has stopped moving.
  const settle = (name) => until(`${name} settles`, async () => {
    const a = await element(name);
    await sleep(700);
    const b = await element(name);
    return a.shown && b.shown && a.x === b.x && a.y === b.y;
  });
  // A touch on a button once it has settled, and again if what it does has not happened within a while:
  // on a loaded machine the picture may have moved on between reading a button's place and the touch.
  const press = async (name, done, tries = 3) => {
    for (let attempt = 1; attempt <= tries; ++attempt) {
      await settle(name);
      await tap(name);
      const end = Date.now() + 10000;
      while (Date.now() < end) {
        if (await done()) return true;
        await sleep(100);
      }
      console.log(`(${name} touched again: nothing happened within 10 s)`);
    }
    check(false, `a touch on ${name} has its effect (${tries} tries)`);
    return false;
  };
  // The advertisement the splash's start button may bring up is closed as a player would, by its button.
  const closeAd = async () => {
    await sleep(1500);
    await until('the advertisement closes', async () => {
      if (!(await element('adCloseBtn')).shown) return true;
      await tap('adCloseBtn');
      await sleep(700);
      return !(await element('adCloseBtn')).shown;
    }, 60);
  };
  // Where the page is not a secure context there is no service worker: the game still starts, and the
  // console says why it cannot be installed.
  {
    const plain = await browser.newPage();
    const said = [];
    plain.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') said.push(`${m.type()}: ${m.text()}`); });
    await plain.goto(base.replace('127.0.0.1', 'tumbleron.test'));
    const ran = await until('the page starts where it is not a secure context', () => plain.evaluate(
      () => typeof Module !== 'undefined' && !!Module.calledRun && (window.tumbleron.frames || 0) > 2));
    const offline = await plain.evaluate(() => [window.isSecureContext, window.tumbleron.offline]);
    check(!!ran && offline[0] === false && offline[1] === 'insecure' && said.length === 1 &&
          /^warning: .*not a secure context/.test(said[0]),
          `outside a secure context the game runs with no service worker and says why (${offline}; ${said.join(' | ')})`);
    await plain.close();
  }

  // The splash counts down, then its start button, touched, opens the game.
  if (firstScreen && firstScreen.name === 'Splash') {
    await until('the splash shows its start button once counted down', async () => (await element('StartBtn')).shown, 60);
    await tap('StartBtn');
    check(!!(await until('the splash hands over to the game', () => seen('screen', (e) => e.name === 'Gameplay'), 60)),
          'the splash counts down and a touch on its start button opens the game');
    await closeAd();
  }
  await until('the play button is shown', async () => (await element('playBtn')).shown, 60);

  // The splash asked for the screen never to sleep: the page holds the wake lock while it is in front,
  // lets it go when put away and takes it again when shown.
  const wakeLock = () => page.evaluate(() => ({ held: !!window.tumbleron.wakeLock, log: window.wakeLockLog.join(', ') }));
  const setHidden = (hidden) => page.evaluate((h) => {
    window.pageHidden = h;
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  check(!!(await until('the page holds the wake lock', async () => (await wakeLock()).held, 10)),
        `the page keeps the screen on while the game is in front (${(await wakeLock()).log})`);
  await setHidden(true);
  const away = await until('the wake lock is let go', async () => { const w = await wakeLock(); return !w.held ? w : null; }, 10);
  await setHidden(false);
  const back = await until('the wake lock is taken again', async () => { const w = await wakeLock(); return w.held ? w : null; }, 10);
  check(!!away && !!back && back.log === 'request screen, release, request screen',
        `the wake lock is let go when the page is put away and taken again when it shows (${back ? back.log : ''})`);

  const canvas = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height, dpr: window.devicePixelRatio }));
  check(canvas.w >= 390 * 0.5 * 2 * 0.99 && canvas.w / canvas.h > 0.45 && canvas.w / canvas.h < 0.47,
        `the canvas fills the phone's screen at its pixel ratio (${canvas.w} x ${canvas.h}, ratio ${canvas.dpr})`);

  // The track is drawn: most of the picture is the track's and the sky's pale colours, the ball blue.
  // ... and the interface over it: the play button's green where the button is.
  await settle('playBtn');
  const play = await element('playBtn');
  const playCorner = await toPage(play.x, play.y + play.height), playFar = await toPage(play.x + play.width, play.y);
  const shot = await page.screenshot({ path: shotsDir ? path.join(shotsDir, 'web-start.png') : undefined });
  const colours = await page.evaluate(async ([b64, box]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let distinct = new Set(), blue = 0, lit = 0, n = 0;
    for (let i = 0; i < d.length; i += 4 * 97) {
      const [r, gr, bl] = [d[i], d[i + 1], d[i + 2]];
      distinct.add((r >> 4) << 8 | (gr >> 4) << 4 | (bl >> 4));
      if (bl > 150 && bl > r + 80 && bl > gr + 60) blue++;
      if (r + gr + bl > 300) lit++;
      n++;
    }
    // The button's box in the screenshot's pixels (CSS pixels times the pixel ratio).
    const k = img.width / window.innerWidth;
    let green = 0, inBox = 0;
    for (let y = Math.round(box[1] * k); y < Math.round(box[3] * k); y += 3)
      for (let x = Math.round(box[0] * k); x < Math.round(box[2] * k); x += 3) {
        const i = (y * c.width + x) * 4;
        if (d[i + 1] > d[i] + 60 && d[i + 1] > d[i + 2] + 40) green++;
        inBox++;
      }
    return { distinct: distinct.size, blue: blue / n, lit: lit / n, green: inBox ? green / inBox : 0 };
  }, [shot.toString('base64'), [playCorner.x, playCorner.y, playFar.x, playFar.y]]);
  check(colours.distinct > 20 && colours.lit > 0.5 && colours.blue > 0.002,
        `the screenshot shows the lit track and the ball (${colours.distinct} colours, ${(colours.lit * 100).toFixed(0)}% lit, ${(colours.blue * 100).toFixed(1)}% blue)`);
  check(colours.green > 0.4, `the screenshot shows the interface: the play button is drawn where it is touched (${(colours.green * 100).toFixed(0)}% of its box green)`);

  // A setting changed by touch is saved; it is checked after the reload at the end.
  check(!!(await until('the settings button is shown', async () => (await element('settingBtn')).shown)), 'the settings button is shown');
  await press('settingBtn', async () => (await element('soundOnBtn')).shown);
  check(await press('soundOnBtn', () => seen('prefs', (e) => e.key === 'MutePreference' && e.value === 1)),
        'a touch on the sound switch turns the sound off');

  // The share button hands the browser's own sheet the game's text and link.
  await press('backBtn', async () => (await element('nativeShareBtn')).shown);
  await press('nativeShareBtn', () => page.evaluate(() => window.sharedWithSheet.length > 0));
  const shared = await page.evaluate(() => window.sharedWithSheet[0]);
  check(!!shared && /https?:\/\//.test(shared.text || '') && seen('share', (e) => e.action === 'system') &&
        !(await element('shareCloseBtn')).shown,
        `the share button opens the browser's share sheet, not the stand-in (${JSON.stringify(shared)})`);

  // A touch on the play button starts play.
  check(await press('playBtn', () => seen('state', (e) => e.name === 'Playing')), 'a touch on the play button starts play');

  // A swipe to the right moves the ball one lane, on touches the page sends as a phone does.
  const x0 = (await state()).ball.x;
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  await touch('touchStart', 150, 600);
  for (let step = 1; step <= 4; ++step) { await sleep(20); await touch('touchMove', 150 + step * 30, 600); }
  await touch('touchEnd');
  const moved = await until('the ball changes lane', async () => {
    const s = await state();
    return s.ball && Math.abs(s.ball.x - (x0 + 2)) < 0.01 ? s : null;
  });
  check(!!moved, `a swipe right moves the ball from x ${x0} one lane right`);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport ? window.visualViewport.scale : 1]);
  check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, `the page neither scrolls nor zooms (${scrolled})`);

  // From here on the network is gone, the server with it: the page, its code, data and icons come from
  // the service worker's cache, and what was saved above is still there.
  await browser.setOffline(true);
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));

  // The built-in player passes a level in the page (sound off: no buzz), which records the run. The state
  // is read and the page left in one go, with no frame of the game between them.
  events = [];
  const reloaded = page.waitForEvent('load');
  await page.evaluate(() => {
    sessionStorage.setItem('tumbleron-online', Module.ccall('tumbleron_state', 'string', [], []));
    window.location.replace(window.location.pathname + '?autoplay&trace&record');
  }).catch(() => {});
  await reloaded;
  await until('the page starts again, offline', started);
  const online = JSON.parse(await page.evaluate(() => sessionStorage.getItem('tumbleron-online')));
  const offline = await state();
  check(offline.coins === online.coins && offline.prefs.MaxPassedLevel === online.prefs.MaxPassedLevel &&
        offline.prefs.MutePreference === 1,
        `offline, the page starts with the progress of before (coins ${online.coins} online, ${offline.coins} ` +
        `offline; passed level ${online.prefs.MaxPassedLevel}, ${offline.prefs.MaxPassedLevel})`);
  check(!!(await until('the built-in player passes a level', () => seen('state', (e) => e.name === 'PassLevel'), 240)),
        'a level is passed with ?autoplay');
  // The recording, as the page's link saves it, replays headless to the page's own trace up to where it
  // was taken. Files of the page's data directory are named by the replay's, and only the page reports
  // its video, its drawing scale and the pictures it drew into files.
  check(await page.evaluate(() => !!document.getElementById('saveRecording')), 'with ?record the page offers its recording');
  const recordingText = await page.evaluate(() => Module.ccall('tumbleron_recording', 'string', [], []));
  await sleep(500);  // the console's last lines of the frames recorded
  const recordedLines = recordingText.split('\n').filter((l) => l);
  check(recordedLines.length > 60 && JSON.parse(recordedLines[0]).tumbleronRecording === 1,
        `the page's recording has its header and its frames (${recordedLines.length} lines)`);
  if (replayer && fs.existsSync(replayer) && recordedLines.length > 1) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbleron-web-replay-'));
    fs.writeFileSync(path.join(work, 'page.rec'), recordingText);
    const data = path.join(work, 'data');
    const out = execFileSync(replayer, ['--replay', path.join(work, 'page.rec'), '--data-dir', data, '--trace', '-'],
                             { encoding: 'utf8', maxBuffer: 1 << 28 });
    const lastFrame = JSON.parse(recordedLines[recordedLines.length - 1]).f;
    const pageOnly = (e) => e.type === 'capture' ||
      (e.type === 'log' && (e.text.startsWith('video ') || e.text.startsWith('drawing at ')));
    const fromPage = events.filter((e) => e.frame <= lastFrame && !pageOnly(e));
    const replayed = out.split('\n').filter((l) => l).map((l) => JSON.parse(l.split(data).join('/data')))
      .filter((e) => e.type !== 'summary');
    // The browser's maths library rounds a few functions differently in the last digits of a float: a
    // figure the game derives with one of them (a jump's peak) may differ there, and only there.
    const same = (a, b) => {
      if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) <= 1e-5 * Math.max(1, Math.abs(a));
      if (a && b && typeof a === 'object' && typeof b === 'object') {
        const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
        for (const k of keys) if (!same(a[k], b[k])) return false;
        return true;
      }
      return a === b;
    };
    let first = -1;
    for (let i = 0; i < Math.max(fromPage.length, replayed.length) && first < 0; ++i)
      if (!same(fromPage[i], replayed[i])) first = i;
    check(first < 0, first < 0 ? `the page's recording replays headless to the same ${fromPage.length} trace events`
                               : `the replay differs at event ${first}: page ${JSON.stringify(fromPage[first])}, ` +
                                 `replay ${JSON.stringify(replayed[first])}`);
    fs.rmSync(work, { recursive: true, force: true });
  }
  const fps = await page.evaluate(() => ({ fps: window.tumbleron.fps, scale: window.tumbleron.scale }));
  console.log(`frame rate ${fps.fps.toFixed(1)} fps, drawing at ${(fps.scale * 100).toFixed(0)}% of the screen's resolution`);
  check(seen('state', (e) => e.name === 'Playing') && !seen('vibrate') &&
        (await page.evaluate(() => window.vibrations.length)) === 0,
        'the splash and the play button lead into play offline, and the level passes without a buzz while the sound is off');

  // What was earned survives a reload, however soon after the last coin: just after a coin is picked up
  // the state is read and the page reloaded in one go, with no frame of the game between them.
  await until('the coins are earned', async () => (await state()).coins > 0, 120);
  events = [];
  await until('a coin is picked up', () => seen('coins'), 60);
  const loaded = page.waitForEvent('load');
  await page.evaluate(() => {
    sessionStorage.setItem('tumbleron-before', Module.ccall('tumbleron_state', 'string', [], []));
    window.location.replace(window.location.pathname + '?trace');
  }).catch(() => {});
  await loaded;
  await until('the page starts after the reload', started);
  const before = JSON.parse(await page.evaluate(() => sessionStorage.getItem('tumbleron-before')));
  await until('the splash shows its start button', async () => (await element('StartBtn')).shown || (await element('playBtn')).shown, 60);
  await tap('StartBtn');
  await closeAd();
  await until('the game is back', async () => (await element('playBtn')).shown, 60);
  const after = await state();
  check(after.prefs.MutePreference === 1 && before.coins > 0 && after.coins === before.coins &&
        after.prefs.MaxPassedLevel === before.prefs.MaxPassedLevel,
        `the setting, the coins and the progress survive a reload (sound off: ${after.prefs.MutePreference === 1}; ` +
        `coins ${before.coins} before, ${after.coins} after; passed level ${before.prefs.MaxPassedLevel} ` +
        `before, ${after.prefs.MaxPassedLevel} after)`);

  // The character carousel by touch alone: the arrows and a drag browse (the snap ticks and the next
  // character comes to the centre), a touch buys it, a touch selects it and the game comes back wearing it.
  events = [];
  const charactersLoaded = page.waitForEvent('load');
  await page.evaluate(() => {
    const key = 'tumbleron:/data/prefs.json';
    const prefs = JSON.parse(localStorage.getItem(key) || '{}');
    prefs.KESTROV_COINS = 500;
    prefs.KESTROV_CURRENT_CHARACTER = 0;
    localStorage.setItem(key, JSON.stringify(prefs));
    window.location.replace(window.location.pathname + '?trace');
  }).catch(() => {});
  await charactersLoaded;
  await until('the page starts for the characters', started);
  await until('the splash shows its start button', async () => (await element('StartBtn')).shown, 60);
  await tap('StartBtn');
  await closeAd();
  await until('the game is back for the characters', async () => (await element('playBtn')).shown, 60);
  check(await press('characterBtn', () => seen('screen', (e) => e.name === 'Character')), 'a touch on the character button opens the characters');
  await until('the first character is centred', () => seen('ui', (e) => e.element === 'characterNameTxt' && e.text === 'PEBBLE'), 30);
  // The arrows by touch: each brings the neighbour its way to the centre, one character a touch, and
  // the arrow that would lead past the first character is neither shown nor touched.
  const centred = () => {
    const names = events.filter((e) => e.type === 'ui' && e.element === 'characterNameTxt');
    return names.length ? names[names.length - 1].text : null;
  };
  const shown = async (name) => (await element(name)).shown;
  check(!(await shown('previousCharacterBtn')) && (await shown('nextCharacterBtn')),
        'at the first character the previous arrow is hidden and the next one shown');
  await press('nextCharacterBtn', () => centred() === 'GEM');
  await sleep(1000);
  const previous = await element('previousCharacterBtn');
  check(centred() === 'GEM' && previous.shown,
        `a touch on the next arrow brings the next character to the centre, and only that one (${centred()})`);
  await press('previousCharacterBtn', () => centred() === 'PEBBLE');
  await sleep(1000);
  check(centred() === 'PEBBLE' && !(await shown('previousCharacterBtn')),
        `a touch on the previous arrow brings the first character back, and its arrow goes (${centred()})`);
  if (previous.shown) {
    const at = await toPage(previous.x + previous.width / 2, previous.y + previous.height / 2);
    await page.touchscreen.tap(at.x, at.y);
    await sleep(1500);
  }
  check(centred() === 'PEBBLE' && !(await shown('previousCharacterBtn')),
        `a touch where the hidden arrow stood moves nothing (${centred()})`);
  const browsing = events.length;
  await sleep(500);
  const line = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height * 0.53 }; });
  await touch('touchStart', line.x + 70, line.y);
  for (let step = 1; step <= 5; ++step) { await sleep(20); await touch('touchMove', line.x + 70 - step * 30, line.y); }
  await touch('touchEnd');
  const sinceBrowsing = (type, test) => events.slice(browsing).some((e) => e.type === type && test(e));
  check(!!(await until('the drag browses', () => sinceBrowsing('ui', (e) => e.element === 'characterNameTxt' && e.text === 'GEM'), 20)) &&
        sinceBrowsing('sound', (e) => e.name === 'tick'),
        'a drag by touch across the carousel snaps, ticks and brings the next character to the centre');
  check(await press('unlockBtn', () => seen('prefs', (e) => e.key === 'GEM' && e.value === 1)), 'a touch on the buy button buys the character');
  check(await press('selectButonObject', () => seen('prefs', (e) => e.key === 'KESTROV_CURRENT_CHARACTER' && e.value === 1)) &&
        !!(await until('the game comes back', () => events.filter((e) => e.type === 'screen' && e.name === 'Gameplay').length >= 2, 30)),
        'a touch on select chooses the character and goes back to the game');
  check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the offline reloads are the service worker\'s');

  // A newer build on the host (a new worker, caching under a new name): the running game's page finds
  // it and it waits; once the game is closed, the next start is the new build's, and the old cache is
  // gone.
  await browser.setOffline(false);
  const updateServer = await startServer(hostRoot, '127.0.0.1', Number(new URL(base).port));
  const oldCache = await page.evaluate(async () => (await caches.keys()).join(','));
  const worker = path.join(hosted, 'sw.js');
  const newer = fs.readFileSync(worker, 'utf8').replace(/const CACHE = 'tumbleron-([0-9a-f]+)'/, "const CACHE = 'tumbleron-$1-newer'");
  fs.writeFileSync(worker, newer);
  for (const coded of ['sw.js.br', 'sw.js.gz']) fs.rmSync(path.join(hosted, coded));
  const waiting = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    for (let i = 0; i < 100 && !registration.waiting; ++i) await new Promise((r) => setTimeout(r, 100));
    return !!registration.waiting && !!registration.active;
  });
  const stillOld = await page.evaluate(async () => (await caches.keys()).join(','));
  check(waiting && stillOld.includes(oldCache) && (await page.evaluate(() => window.tumbleron.frames > 0)),
        `a newer build waits while the game runs (caches: ${stillOld})`);
  // The game closed; a page of the same host outside the game's folder (no client of its worker) sees
  // the newer worker take over and the old cache go. Only then is the game started again: a start
  // while the old worker still ruled would be the old build's, as it must be.
  await page.close();
  fs.writeFileSync(path.join(hostRoot, 'probe.html'), '<!doctype html><title>probe</title>');
  const probe = await browser.newPage();
  await probe.goto(new URL('/probe.html', base).href);
  const swapped = await until('the newer build takes over once the game is closed', () => probe.evaluate(async (scope) => {
    const registration = await navigator.serviceWorker.getRegistration(scope);
    const keys = await caches.keys();
    return registration && registration.active && !registration.waiting && keys.length === 1 && keys[0].endsWith('-newer')
      ? keys.join(',') : null;
  }, base), 20);
  check(!!swapped, `once the game is closed the newer build takes over, and the old cache is deleted (${swapped})`);
  const next = await browser.newPage();
  await next.goto(base);
  check(!!(await until('the next start is controlled', () => next.evaluate(() => !!navigator.serviceWorker.controller), 20)),
        'the next start is served by the newer build\'s worker');
  updateServer.closeAllConnections();
  updateServer.close();
} catch (e) {
  check(false, `the run went on without a throw: ${e.stack || e}`);
} finally {
  await browser.close();
  if (server.listening) server.close();
}
// Lighthouse on the page served compressed, as a phone sees it (its default: a mid-range phone on a slow
// network, a CPU four times slower, simulated). Accessibility, best practices and SEO must be perfect,
// performance 0.9. What keeps performance lower here may be the game's own frames: drawn in software
// (no GPU in this browser), every frame at four times the cost is a long task. Then the figure and the
// audits that cost it are printed, not failed; a slow first paint, a slow largest paint, layout shifts
// or uncompressed downloads are never the frames' and always fail.
async function audit() {
  const lighthouse = path.join(here, 'node_modules/lighthouse/cli/index.js');
  if (!check(fs.existsSync(lighthouse), `Lighthouse is installed in ${here} (run tools/deps.sh)`)) return;
  const auditServer = await startServer(hostRoot);
  const report = path.join(profile, 'lighthouse.json');
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const run = spawn(process.execPath, [lighthouse, `http://127.0.0.1:${auditServer.address().port}/games/`,
    '--output=json', `--output-path=${report}`, '--quiet',
    '--only-categories=performance,accessibility,best-practices,seo', `--chrome-flags=${flags.join(' ')}`],
  { env: { ...process.env, CHROME_PATH: chromiumPath }, stdio: ['ignore', 'inherit', 'inherit'] });
  const code = await new Promise((resolve) => run.on('close', resolve));
  auditServer.close();
  if (!check(code === 0 && fs.existsSync(report), `Lighthouse runs (exit ${code})`)) return;
  const r = JSON.parse(fs.readFileSync(report, 'utf8'));
  const score = (id) => r.categories[id].score;
  // The audits of a category that fall short; `weighed` only those that count towards its score.
  const failing = (ids, weighed = true) => ids.flatMap((id) => r.categories[id].auditRefs)
    .filter((ref) => !weighed || ref.weight > 0)
    .map((ref) => r.audits[ref.id])
    .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric', 'metricSavings'].includes(a.scoreDisplayMode));
  const list = (audits) => audits.map((a) => `${a.id} ${a.score}${a.displayValue ? ' (' + a.displayValue + ')' : ''}`).join(', ');
  for (const id of ['accessibility', 'best-practices', 'seo']) {
    const below = failing([id]);
    check(score(id) === 1, `Lighthouse ${id} ${score(id)}${below.length ? ': ' + list(below) : ''}`);
  }
  const metric = (id) => r.audits[id];
  const load = ['first-contentful-paint', 'largest-contentful-paint', 'cumulative-layout-shift', 'uses-text-compression'];
  check(load.every((id) => metric(id).score >= 0.9),
        `Lighthouse: the page loads fast and steady (${load.map((id) => `${id} ${metric(id).displayValue || metric(id).score}`).join(', ')})`);
  const performance = score('performance');
  if (performance >= 0.9) {
    check(true, `Lighthouse performance ${performance}`);
    return;
  }
  const tasks = (metric('long-tasks').details || { items: [] }).items;
  console.log(`NOTE Lighthouse performance ${performance}, below 0.9 with the game's frames drawn in software: ` +
              list(failing(['performance'], false).filter((a) => !load.includes(a.id))));
  console.log(`     ${tasks.length} long tasks at the audit's 4x slowdown (ms at ms): ` +
              tasks.slice(0, 12).map((t) => `${Math.round(t.duration)}@${Math.round(t.startTime)}`).join(' '));
}
await audit().catch((e) => check(false, `the audit went on without a throw: ${e.stack || e}`));
fs.rmSync(profile, { recursive: true, force: true });
fs.rmSync(hostRoot, { recursive: true, force: true });

if (failures.length) {
  console.error(`web test: ${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('web test: every check passed');
