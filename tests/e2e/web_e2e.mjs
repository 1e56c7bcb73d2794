// End-to-end check of the browser build in headless Chromium on a phone
// (390x844 CSS pixels, 3 device pixels each, touch): the game starts and
// draws; real touches buy the first field and send out the farmers, the
// truck and the market; the game comes back whole after reloads at random
// moments after a purchase, after the page is closed and opened again, after
// navigating away and back, and after the tab's process is killed outright;
// a lost GL context pauses the game and a restored one draws it again; with
// the network cut the page still starts from the service worker's copy; on
// a turned phone (by touch) and a desktop window (by the mouse) the canvas
// fills the window and the tutorial plays to its end; a returning
// player's taps and drags answer by mouse and by touch on a wide window and
// a phone held sideways, the canvas centred or off the corner; and a browser
// without WebGL2 is told so on the page.
//
// Usage: node web_e2e.mjs [SITE_DIR]   (default ../../build/web/site)
// Writes screenshots to SHOTS_DIR (default ../../build/web/e2e).
// TRIALS (default 30) sets the number of reloads after a purchase; SEED the
// random moments (printed, so a failing run can be repeated).
//
// Sections:
//   settings and the seeded generator
//   a tiny static server for the served folder, on a free loopback port
//   PNG decoding (8-bit RGB/RGBA, not interlaced: what Chromium writes)
//   the check
//     a new game, drawn
//     the first loop by touch: the field, its farmers, the truck, the market
//     leaving at random moments after a purchase: nothing is lost
//     the mouse is one finger too (desktop browsers): a drag slides the view
//     a touch drag that starts on the money counter in the top bar slides the view
//     a hidden page stops the game and its save is in the page storage
//     a lost GL context pauses the game; restored, it draws again, nothing lost
//     offline: the service worker's copy starts the game
//     a desktop's mouse and a touch screen, the canvas centred or off the corner: the interface answers
//     a farm moves to the desktop and back: the settings panel's export and import
//     a turned phone and a desktop window: the view fills them; the tutorial by touch and by mouse
//     a browser that cannot run the game says so on the page
//     one tab per farm: a second tab is refused until it takes the farm over
//     two tabs opened at once: one plays, the other is refused, also when the first reloads
//     a reload whose old page lets go of the farm late: the new page waits and plays, uncovered
//     a full or blocked page storage: the notice shows and the last good save stays
import { chromium } from 'playwright-core';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import os from 'node:os';

// ---- settings and the seeded generator ----
const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const shotsDir = path.resolve(process.env.SHOTS_DIR || path.join(here, '../../build/web/e2e'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// The headless driver, for moving a farm between the browser and the desktop.
const simPath = process.env.FIELDLINE_SIM || path.join(here, '../../build/test/apps/sim/fieldline-sim');
const TRIALS = Number(process.env.TRIALS || 30);
const SEED = Number(process.env.SEED || Date.now() % 100000);
// Steps wait on the game's own clock, not the wall's: a busy machine draws
// fewer frames and the game's time (a tenth of a second at most per frame)
// then runs slower than the wall's. GAME_S bounds a step in game seconds;
// HANG_MS only catches a page that stopped running altogether.
const GAME_S = 60;
const HANG_MS = 300000;

// A small seeded generator: the random moments of a run can be replayed.
let seed = SEED;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}

// ---- a tiny static server for the served folder, on a free loopback port ----
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
const served = [];  // paths the server answered, in order
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.resolve(dir, rel);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    served.push(rel);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- PNG decoding (8-bit RGB/RGBA, not interlaced: what Chromium writes) ----
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unsupported PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = 0;
      if (filter === 1) v = a;
      else if (filter === 2) v = b;
      else if (filter === 3) v = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + v) & 255;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      out[o] = line[x * channels];
      out[o + 1] = line[x * channels + 1];
      out[o + 2] = line[x * channels + 2];
      out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// Share of the pixels in a box (fractions of the image) for which `test(r, g, b)` holds.
function share(img, box, test) {
  const x0 = Math.floor(box.x0 * img.width), x1 = Math.ceil(box.x1 * img.width);
  const y0 = Math.floor(box.y0 * img.height), y1 = Math.ceil(box.y1 * img.height);
  let hit = 0, all = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const o = (y * img.width + x) * 4;
      if (test(img.pixels[o], img.pixels[o + 1], img.pixels[o + 2])) hit++;
      all++;
    }
  }
  return all ? hit / all : 0;
}

// ---- the check ----
const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.fieldlineState()));
}

// Waits until `fn(state, arg)` holds for the game's state, for at most
// `gameSeconds` of game time. On failure the message carries the state.
async function until(page, what, fn, arg, gameSeconds = GAME_S) {
  const wall = Date.now();
  const from = (await state(page)).t;
  const outcome = await page.waitForFunction(({ src, arg, limit }) => {
    const s = JSON.parse(Module.fieldlineState());
    if ((0, eval)('(' + src + ')')(s, arg)) return 'ok';
    return s.t > limit ? 'late' : false;
  }, { src: fn.toString(), arg, limit: from + gameSeconds }, { timeout: HANG_MS, polling: 50 })
    .then((h) => h.jsonValue(), () => 'hung');
  if (outcome !== 'ok') {
    const now = await page.evaluate(() => Module.fieldlineState()).catch((e) => String(e));
    const why = outcome === 'late' ? `${gameSeconds} s of game time` : `the game stopped running for ${HANG_MS} ms`;
    throw new Error(`timed out: ${what} (${why}, from game time ${from}, ${Date.now() - wall} ms); state: ${now}`);
  }
  if (process.env.VERBOSE) console.log(`  ${what}: ${Date.now() - wall} ms, game time from ${from}`);
}

// Waits until `probe(name)` (run in the page) gives the same answer over
// `gameSeconds` of game time: what it watches has stopped moving.
async function untilStill(page, what, probe, name, gameSeconds = 0.3) {
  await page.evaluate(() => { window.fieldlineStill = null; });
  const ok = await page.waitForFunction(({ src, name, gameSeconds }) => {
    const t = JSON.parse(Module.fieldlineState()).t;
    const v = JSON.stringify((0, eval)('(' + src + ')')(name));
    const w = window.fieldlineStill;
    if (!w || w.v !== v) { window.fieldlineStill = { v, t }; return false; }
    return t >= w.t + gameSeconds;
  }, { src: probe.toString(), name, gameSeconds }, { timeout: HANG_MS, polling: 50 }).then(() => true, () => false);
  if (!ok) throw new Error(`timed out: ${what} (the game stopped running for ${HANG_MS} ms)`);
}

// The game has started and its farm is in (the stored game is loaded). How
// long the page takes to load is not what is checked: only a hang fails.
async function waitForStart(page) {
  await page.waitForFunction(() => window.Module && Module.fieldlineStarted === true &&
    JSON.parse(Module.fieldlineState()).sites.length > 0, null, { timeout: HANG_MS, polling: 50 });
}

// The game can be touched: the farm is in, the loading cover takes no more
// taps (the first field, or its label while it is for sale, resolves) and the
// view is still.
async function waitForTouchable(page) {
  await waitForStart(page);
  const target = (await state(page)).sites[0].bought ? 'site 0 farmers' : 'site 0 unlock';
  await until(page, `${target} can be touched`, (s, n) => !Module.fieldlineTargetPoint(n).error, target);
  await untilStill(page, 'the view settles', (n) => {
    const p = Module.fieldlineTargetPoint(n);
    return [p.x, p.y];
  }, target);
}

// The game plays and is drawn uncovered: two seconds of game time (as the
// headless driver's scripts wait), past the cover's fade.
async function waitForPlay(page) {
  await waitForTouchable(page);
  await until(page, 'two seconds of game time', (s) => s.t >= 2.0);
}

// A one-finger drag by real touch events, held still before the lift (no glide).
async function drag(page, cdp, x0, y0, x1, y1) {
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', x0, y0);
  for (let i = 1; i <= 12; i++) await touch('touchMove', x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
  for (let i = 0; i < 6; i++) await touch('touchMove', x1, y1);
  await page.waitForTimeout(100);
  await touch('touchEnd', x1, y1);
}

// Slides the view until the target stands well inside the screen. The line
// of sites runs up a portrait canvas and across a landscape one: the drag
// goes along it (by touch, or by the mouse on a desktop).
async function bringOnScreen(page, name, mouse = false) {
  const box = await page.locator('#canvas').boundingBox();
  const across = box.width > box.height;
  const along = (t) => (across ? t.x : t.y);
  const span = across ? box.width : box.height;
  const inside = (t) => !t.error && (across
    ? t.x >= 0.15 * box.width && t.x <= 0.85 * box.width && t.y >= 0.05 * box.height && t.y <= 0.95 * box.height
    : t.x >= 0.08 * box.width && t.x <= 0.92 * box.width && t.y >= 0.15 * box.height && t.y <= 0.85 * box.height);
  let t = await page.evaluate((n) => Module.fieldlineTargetPoint(n), name);
  if (t.error || t.interface || inside(t)) return t;
  const cdp = mouse ? null : await page.context().newCDPSession(page);
  let sign = 1;
  for (let attempt = 0; attempt < 8 && !inside(t); attempt++) {
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    const offset = Math.max(-0.35 * span, Math.min(0.35 * span, sign * (along(t) - span / 2)));
    const [dx, dy] = across ? [offset / 2, 0] : [0, offset / 2];
    if (mouse) {
      await page.mouse.move(cx + dx, cy + dy);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++) await page.mouse.move(cx + dx - 2 * dx * i / 12, cy + dy - 2 * dy * i / 12);
      for (let i = 0; i < 6; i++) await page.mouse.move(cx - dx, cy - dy);
      await page.waitForTimeout(100);
      await page.mouse.up();
    } else {
      await drag(page, cdp, cx + dx, cy + dy, cx - dx, cy - dy);
    }
    // The view has stopped: the target stands at the same point for a while of game time.
    await untilStill(page, `the view stops over ${name}`, (n) => {
      const p = Module.fieldlineTargetPoint(n);
      return [p.x, p.y];
    }, name);
    const next = await page.evaluate((n) => Module.fieldlineTargetPoint(n), name);
    if (Math.abs(along(next) - span / 2) > Math.abs(along(t) - span / 2)) sign = -sign;
    t = next;
  }
  if (cdp) await cdp.detach();
  return t;
}

// A real touch on a named target, where the game's camera puts it now.
async function tap(page, name) {
  const target = await bringOnScreen(page, name);
  if (target.error || !target.visible) throw new Error(`${name} cannot be touched: ${JSON.stringify(target)}`);
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + target.x, box.y + target.y);
}

// A click of the mouse on a named target, as on a desktop browser.
async function click(page, name) {
  const target = await bringOnScreen(page, name, true);
  if (target.error || !target.visible) throw new Error(`${name} cannot be clicked: ${JSON.stringify(target)}`);
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + target.x, box.y + target.y);
}

// One finger, by touch or by the mouse: a tap and a drag at page points.
const POINTERS = {
  touch: {
    tap: (page, x, y) => page.touchscreen.tap(x, y),
    async drag(page, x0, y0, x1, y1) {
      const cdp = await page.context().newCDPSession(page);
      await drag(page, cdp, x0, y0, x1, y1);
      await cdp.detach();
    },
  },
  mouse: {
    tap: (page, x, y) => page.mouse.click(x, y),
    // Held still before the release, as the touch drag is (no glide).
    async drag(page, x0, y0, x1, y1) {
      await page.mouse.move(x0, y0);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++) await page.mouse.move(x0 + (x1 - x0) * i / 12, y0 + (y1 - y0) * i / 12);
      for (let i = 0; i < 6; i++) await page.mouse.move(x1, y1);
      await page.waitForTimeout(100);
      await page.mouse.up();
    },
  },
};

// The view slid by the pointer's drags until the target stands inside the
// canvas (along the line, up a portrait canvas or across a turned one), then
// a tap on it.
async function tapWith(page, pointer, name) {
  const t = await bringOnScreen(page, name, pointer === POINTERS.mouse);
  if (t.error || !t.visible) throw new Error(`${name} cannot be reached: ${JSON.stringify(t)}`);
  const box = await page.locator('#canvas').boundingBox();
  await pointer.tap(page, box.x + t.x, box.y + t.y);
}

// CRC-32 (IEEE), as the save file's checksums are.
function crc32(text) {
  let c = ~0;
  for (const byte of Buffer.from(text, 'utf8')) {
    c ^= byte;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return (~c >>> 0).toString(16).padStart(8, '0');
}


// What must come back: money, bought sites, levels, automation, tutorial step.
function kept(s) {
  return JSON.stringify({ money: s.money, step: s.onboardingStep,
    sites: s.sites.map((x) => [x.bought, x.level, x.automated]),
    barn: [s.barn.level, s.barn.automated], market: [s.market.level, s.market.automated] });
}

// Pixels of the page that are meadow green (the game draws).
async function greenShare(page, file) {
  const img = decodePng(await page.screenshot({ path: path.join(shotsDir, file) }));
  return share(img, { x0: 0, x1: 1, y0: 0, y1: 1 }, (r, g, b) => g > r + 25 && g > b + 25);
}

const LEAVES = {
  async reload(page) {
    await page.reload();
    return page;
  },
  // The tab closes; the game is opened again in a new one.
  async close(page, context, url) {
    // Closing with the page's unload handlers does not wait for the page to
    // go: the new one opens once the old is gone, as a player's would (a page
    // still closing answers that it plays, and the new one shows the cover).
    const closed = page.waitForEvent('close');
    await page.close({ runBeforeUnload: true });
    await closed;
    const next = await context.newPage();
    await next.goto(url);
    return next;
  },
  // Another page, then back.
  async away(page, context, url) {
    await page.goto('about:blank');
    await page.goBack();
    if (page.url() !== url) await page.goto(url);
    return page;
  },
  // The tab's process dies with no word to the page (no hide, no unload).
  async kill(page, context, url) {
    const crashed = new Promise((resolve) => page.once('crash', resolve));
    const cdp = await context.newCDPSession(page);
    cdp.send('Page.crash').catch(() => {});  // answers never: the page is gone
    await crashed;
    await page.close();
    const next = await context.newPage();
    await next.goto(url);
    return next;
  },
};

async function main() {
  for (const f of ['index.html', 'game.js', 'game.wasm', 'sw.js', 'manifest.webmanifest']) {
    if (!fs.existsSync(path.join(siteDir, f))) throw new Error(`${path.join(siteDir, f)} is missing: run tools/build-web`);
  }
  fs.mkdirSync(shotsDir, { recursive: true });
  console.log(`seed ${SEED}, ${TRIALS} reloads after a purchase`);
  const server = await serve(siteDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  const errors = [];
  const watch = (page) => {
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  };
  try {
    // A portrait phone: touch, three device pixels per CSS pixel. "?fresh"
    // starts a new player: the stored game is wiped before the page's scripts run.
    const phone = async () => {
      const c = await browser.newContext({
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await c.addInitScript(() => {
        if (location.search === '?fresh') {
          localStorage.clear();
          history.replaceState(null, '', location.pathname);
        }
      });
      c.on('page', watch);
      c.setDefaultTimeout(HANG_MS);
      return c;
    };
    // A new player's phone whose first tab has bought the first field: the
    // start of each section on the farm's tab lock.
    const phoneWithAField = async () => {
      const tabs = await phone();
      const a = await tabs.newPage();
      await a.goto(url + '?fresh');
      await waitForTouchable(a);
      await tap(a, 'site 0 unlock');
      await until(a, 'the field is bought in the first tab', (st) => st.sites[0].bought);
      return { tabs, a };
    };
    const context = await phone();
    let page = await context.newPage();

    // ---- a new game, drawn ----
    await page.goto(url);
    await waitForPlay(page);
    let s = await state(page);
    check('a new game starts with 10 money', s.money === 10, `money ${s.money}`);
    check('the first field is for sale', s.sites[0] && !s.sites[0].bought && s.sites[0].unlockShown);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
    });
    check('the canvas is sized in device pixels', size.w === size.cssW * 3 && size.h === size.cssH * 3,
      JSON.stringify(size));
    const img = decodePng(await page.screenshot({ path: path.join(shotsDir, 'start.png') }));
    const green = share(img, { x0: 0, x1: 1, y0: 0, y1: 1 }, (r, g, b) => g > r + 25 && g > b + 25);
    check('the meadow is green', green > 0.15, `${(green * 100).toFixed(1)}% green pixels`);
    // The money counter sits at the top: bright text and its coin show there.
    const bright = share(img, { x0: 0, x1: 1, y0: 0, y1: 0.12 }, (r, g, b) => r > 200 && g > 200 && b > 200);
    const coin = share(img, { x0: 0, x1: 1, y0: 0, y1: 0.12 }, (r, g, b) => r > 180 && g > 130 && b < 90);
    check('the money counter is drawn', bright > 0.002 && coin > 0.0005,
      `top band: ${(bright * 100).toFixed(2)}% white, ${(coin * 100).toFixed(2)}% gold`);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => (await fetch(i.src)).headers.get('content-type')));
      return { name: m.name, orientation: m.orientation, theme: m.theme_color, icons };
    });
    check('the page is installable: manifest and icons', manifest.name === 'Fieldline' &&
      manifest.orientation === 'any' && !!manifest.theme && manifest.icons.length >= 2 &&
      manifest.icons.every((t) => t === 'image/png'), JSON.stringify(manifest));

    // ---- the first loop by touch: the field, its farmers, the truck, the market ----
    // The page's sound starts with the first touch. A phone's browser holds a
    // page's audio until a gesture; headless Chromium does not, so the game's
    // audio context is put on hold here as a phone would have it.
    const audioBefore = await page.evaluate(async () => {
      await Module.fieldlineAudioContext.suspend();
      return Module.fieldlineAudioState();
    }).catch((e) => String(e));
    await tap(page, 'site 0 unlock');
    const audioRuns = await page.waitForFunction(() => Module.fieldlineAudioState() === 'running', null,
      { timeout: HANG_MS, polling: 50 }).then(() => true, () => false);
    check('the first touch starts the sound', audioBefore === 'suspended' && audioRuns,
      `audio context ${audioBefore} -> ${await page.evaluate(() => Module.fieldlineAudioState())}`);
    await until(page, 'the field is bought', (s) => s.sites[0].bought);
    s = await state(page);
    // The shipped first field costs 4 of the 10 a new game starts with.
    check('a touch buys the first field', s.sites[0].bought && s.money === 6, `money ${s.money}`);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('fieldline:save.json')));
    check('the purchase is in the page storage at once',
      stored && stored.studioSave.progression.farmsData[0].farmFieldsData[0].isUnlocked === true &&
      stored.studioSave.progression.money === 6);
    // Each next touch is the one the tutorial's hand points at, once it does.
    // What it points at may still be dropping in: a second of game time more.
    const handOn = async (target) => {
      await until(page, `the hand points at ${target}`, (s, t) => s.handTarget === t, target);
      const at = (await state(page)).t;
      await until(page, 'a second of game time', (s, t) => s.t >= t + 1.0, at);
    };
    await handOn('site 0 farmers');
    await tap(page, 'site 0 farmers');
    await until(page, 'the field has stock', (s) => s.sites[0].stock > 0);
    await handOn('truck');
    await tap(page, 'truck');
    await until(page, 'the barn has a load', (s) => s.barn.load > 0);
    await handOn('market');
    await tap(page, 'market');
    await until(page, 'the market sells', (s) => s.money > 6);
    s = await state(page);
    check('the farmers, the truck and the market earn the first money', s.money > 6, `money ${s.money}`);
    await page.screenshot({ path: path.join(shotsDir, 'first-loop.png') });

    // The state the page had when it left, noted by a handler that runs after the game's own.
    const noteOnLeave = (p) => p.evaluate(() => {
      window.addEventListener('pagehide', () => sessionStorage.setItem('left', Module.fieldlineState()));
    });
    await noteOnLeave(page);
    await page.reload();
    await waitForStart(page);
    const left = JSON.parse(await page.evaluate(() => sessionStorage.getItem('left')));
    s = await state(page);
    check('a reload keeps the whole first loop', kept(s) === kept(left) && left.money > 0,
      `${kept(left)} -> ${kept(s)}`);

    // ---- leaving at random moments after a purchase: nothing is lost ----
    // Each trial is a new player who buys the first field (4 of its 10 money),
    // waits 0-2 s and leaves; the game must come back with the field and
    // 6 money. Three phones (contexts, each its own storage) share the trials.
    const plan = [];
    for (let i = 0; i < TRIALS; i++) plan.push({ how: 'reload', delay: Math.round(random() * 2000) });
    for (const how of ['close', 'close', 'away', 'away', 'kill', 'kill', 'kill']) {
      plan.push({ how, delay: Math.round(random() * 2000) });
    }
    const lostDetails = [];
    const phones = [{ context, page }];
    for (let i = 1; i < 3; i++) {
      const c = await phone();
      phones.push({ context: c, page: await c.newPage() });
    }
    let next = 0;
    await Promise.all(phones.map(async (p) => {
      while (next < plan.length) {
        const { how, delay } = plan[next++];
        await p.page.goto(url + '?fresh');
        await waitForTouchable(p.page);
        await tap(p.page, 'site 0 unlock');
        await until(p.page, 'the field is bought', (s) => s.sites[0].bought);
        const bought = await state(p.page);
        if (delay) await p.page.waitForTimeout(delay);
        p.page = await LEAVES[how](p.page, p.context, url);
        await waitForStart(p.page);
        const back = await state(p.page);
        const ok = back.sites[0].bought === true && back.money === bought.money && back.money === 6;
        if (process.env.VERBOSE) console.log(`  ${how} ${delay} ms after the purchase: ${ok ? 'kept' : 'LOST'}`);
        if (!ok) lostDetails.push(`${how} ${delay} ms: money ${back.money}, bought ${back.sites[0].bought}`);
      }
    }));
    page = phones[0].page;
    for (const p of phones.slice(1)) await p.context.close();
    const counts = plan.reduce((m, t) => ({ ...m, [t.how]: (m[t.how] || 0) + 1 }), {});
    check('a purchase survives leaving 0-2 s after it: 0 lost', lostDetails.length === 0,
      `${plan.length - lostDetails.length}/${plan.length} kept (${JSON.stringify(counts)})` +
      (lostDetails.length ? '; ' + lostDetails.join('; ') : ''));

    // ---- the mouse is one finger too (desktop browsers): a drag slides the view ----
    await waitForPlay(page);
    const box = await page.locator('#canvas').boundingBox();
    const cameraBefore = (await state(page)).cameraTargetX;
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy - 150);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(cx, cy - 150 + 30 * i);
    await page.mouse.up();
    await untilStill(page, 'the view stops', () => JSON.parse(Module.fieldlineState()).cameraTargetX);
    const cameraAfter = (await state(page)).cameraTargetX;
    check('a mouse drag slides the view', Math.abs(cameraAfter - cameraBefore) > 0.5,
      `camera x ${cameraBefore} -> ${cameraAfter}`);

    // ---- a touch drag that starts on the money counter in the top bar slides the view ----
    // As far as the same drag started on the farm does.
    const slide = async (x, y) => {
      const cdp = await context.newCDPSession(page);
      const from = (await state(page)).cameraTargetX;
      await drag(page, cdp, box.x + x, box.y + y, box.x + x, box.y + y + 100);
      await cdp.detach();
      await untilStill(page, 'the view stops', () => JSON.parse(Module.fieldlineState()).cameraTargetX);
      return (await state(page)).cameraTargetX - from;
    };
    const onFarm = await slide(box.width / 2, box.height / 2);
    const money = await page.evaluate(() => Module.fieldlineTargetPoint('money'));
    const onMoney = money.error ? 0 : await slide(money.x, money.y);
    check('a drag that starts on the money counter slides the view',
      !money.error && onFarm > 0.5 && Math.abs(onMoney - onFarm) < 0.2 * onFarm,
      `100 px from the farm: ${onFarm.toFixed(3)}, from the money counter at ${JSON.stringify(money)}: ${onMoney.toFixed(3)}`);

    // ---- a hidden page stops the game and its save is in the page storage ----
    const setVisibility = (v) => page.evaluate((v) => {
      Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
      Object.defineProperty(document, 'hidden', { value: v === 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, v);
    await page.evaluate(() => localStorage.removeItem('fieldline:save.json'));
    await setVisibility('hidden');
    const hiddenAt = (await state(page)).t;
    await page.waitForTimeout(700);
    const stillAt = (await state(page)).t;
    const savedOnHide = await page.evaluate(() => localStorage.getItem('fieldline:save.json') !== null);
    check('a hidden page stops the game and saves', stillAt === hiddenAt && savedOnHide,
      `t ${hiddenAt} -> ${stillAt}, saved ${savedOnHide}`);
    await setVisibility('visible');
    await until(page, 'the game runs again', (s, t) => s.t > t, stillAt);
    const shownAt = (await state(page)).t;
    check('a shown page resumes the game', shownAt > stillAt, `t ${stillAt} -> ${shownAt}`);

    // ---- a lost GL context pauses the game; restored, it draws again, nothing lost ----
    const beforeLoss = await state(page);
    const lose = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const ext = gl && gl.getExtension('WEBGL_lose_context');
      if (!ext) return false;
      window.fieldlineLoseContext = ext;
      ext.loseContext();
      return true;
    });
    check('the context can be lost on purpose', lose);
    await page.waitForFunction(() => document.getElementById('canvas').getContext('webgl2').isContextLost(), null,
      { timeout: HANG_MS });
    const lostAt = (await state(page)).t;
    await page.waitForTimeout(500);
    const lostStill = (await state(page)).t;
    check('a lost context pauses the game', lostStill === lostAt, `t ${lostAt} -> ${lostStill}`);
    await page.evaluate(() => window.fieldlineLoseContext.restoreContext());
    // A few frames drawn on the new context.
    await until(page, 'the game runs again', (s, t) => s.t > t + 0.3, lostStill);
    const afterLoss = await state(page);
    const restoredGreen = await greenShare(page, 'context-restored.png');
    check('a restored context draws the farm again', restoredGreen > 0.15,
      `${(restoredGreen * 100).toFixed(1)}% green pixels`);
    check('the context loss changed nothing', kept(afterLoss) === kept(beforeLoss),
      `${kept(beforeLoss)} -> ${kept(afterLoss)}`);

    // ---- offline: the service worker's copy starts the game ----
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: HANG_MS });
    const servedBefore = served.length;
    await context.setOffline(true);
    await page.reload();
    await waitForPlay(page);
    s = await state(page);
    // Only the worker's own update check may reach past the cut (it is the browser's, not the page's).
    const fetched = served.slice(servedBefore).filter((p) => p !== 'sw.js');
    check('offline, a reload starts the game from the cached copy', s.sites[0].bought && fetched.length === 0,
      `bought ${s.sites[0].bought}, served past the cut: ${JSON.stringify(served.slice(servedBefore))}`);
    await context.setOffline(false);

    // ---- a desktop's mouse and a touch screen, the canvas centred or off the corner: the interface answers ----
    // A returning player (a farm with money and an offline reward on offer)
    // collects the reward, opens and closes the settings, buys an upgrade in
    // the field's popup and slides the view: by mouse and by touch, on a wide
    // desktop window and a phone held sideways, where the portrait canvas
    // stands centred with meadow on both sides, and with the canvas moved off
    // the page's corner by CSS.
    if (!fs.existsSync(simPath)) {
      check('the interface answers the mouse and touches wherever the canvas is', false,
        `${simPath} is missing: build the tests or set FIELDLINE_SIM`);
    } else {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fieldline-e2e-'));
      let saved;
      try {
        execFileSync(simPath, ['--data-dir', dir, '--skip-onboarding', '--clock', '2026-03-01T12:00:00'],
          { input: 'wait 2\ntap site 0 unlock\nwait 1\nquit\n', stdio: ['pipe', 'ignore', 'ignore'] });
        saved = JSON.parse(fs.readFileSync(path.join(dir, 'save.json'), 'utf8')).studioSave;
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
      saved.progression.money = 1000;
      saved.progression.pendingOfflineReward = { amount: 250, secondsAway: 3600 };
      const tree = JSON.stringify(saved);
      const returning = `{"studioSave":${tree},"checksums":{"studioSave":"${crc32(tree)}"}}`;
      // The page's own layout may fill the window; these place the canvas
      // themselves. Centred: a portrait column in the middle of a wide window
      // (meadow on both sides), or on a phone held sideways a turned canvas
      // narrower than the screen. Off the corner: moved right and down by a
      // margin.
      const place = (css) => `#canvas { position: fixed !important; right: auto !important; bottom: auto !important; ${css} }`;
      const LAYOUTS = {
        'centred': (width) => place(width >= 1000
          ? 'left: 0 !important; right: 0 !important; top: 0 !important; margin: 0 auto !important; ' +
            'width: 62.5vh !important; height: 100vh !important;'
          : 'left: 0 !important; right: 0 !important; top: 0 !important; margin: 0 auto !important; ' +
            'width: 80vw !important; height: 100vh !important;'),
        'off the corner': () => place('left: 0 !important; top: 0 !important; margin: 37px 0 0 53px !important; ' +
          'width: 62.5vh !important; height: calc(100vh - 74px) !important;'),
      };
      const runs = [];
      for (const input of ['mouse', 'touch']) {
        for (const [width, height] of [[1920, 1080], [844, 390]]) runs.push({ input, width, height, layout: 'centred' });
        runs.push({ input, width: 1920, height: 1080, layout: 'off the corner' });
      }
      const play = async ({ input, width, height, layout }) => {
        const c = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1,
          hasTouch: input === 'touch', isMobile: false });
        c.setDefaultTimeout(HANG_MS);
        c.on('page', watch);
        await c.addInitScript((text) => {
          if (location.search === '?returning') {
            localStorage.clear();
            localStorage.setItem('fieldline:save.json', text);
            history.replaceState(null, '', location.pathname);
          }
        }, returning);
        const p = await c.newPage();
        const pointer = POINTERS[input];
        const done = [];
        try {
          await p.goto(url + '?returning');
          await p.addStyleTag({ content: LAYOUTS[layout](width) });
          await waitForStart(p);
          const box = await p.locator('#canvas').boundingBox();
          const around = layout === 'centred' ? box.x > 20 && Math.abs(box.x + box.width / 2 - width / 2) < 2
            : box.x === 53 && box.y === 37;
          if (!around) throw new Error(`the canvas is not ${layout}: ${JSON.stringify(box)}`);
          await until(p, 'the offline reward is offered', () => JSON.parse(Module.fieldlineState()).offlineReward.shown &&
            !Module.fieldlineTargetPoint('offline collect').error);
          await untilStill(p, 'the popup settles', (n) => Module.fieldlineTargetPoint(n), 'offline collect');
          await tapWith(p, pointer, 'offline collect');
          await until(p, 'the reward is collected', (s) => s.money >= 1250 && !s.offlineReward.shown);
          done.push('collected');
          await untilStill(p, 'the popup closes', (n) => Module.fieldlineTargetPoint(n), 'settings');
          await tapWith(p, pointer, 'settings');
          await until(p, 'the settings panel opens', () => !Module.fieldlineTargetPoint('settings close').error);
          await untilStill(p, 'the panel settles', (n) => Module.fieldlineTargetPoint(n), 'settings close');
          await tapWith(p, pointer, 'settings close');
          await until(p, 'the settings panel closes', () => !!Module.fieldlineTargetPoint('settings close').error);
          done.push('settings');
          await tapWith(p, pointer, 'site 0 upgrade');
          await until(p, 'the upgrade popup opens', (s) => s.popup !== null &&
            !Module.fieldlineTargetPoint('popup upgrade').error);
          await untilStill(p, 'the popup settles', (n) => Module.fieldlineTargetPoint(n), 'popup upgrade');
          await tapWith(p, pointer, 'popup upgrade');
          await until(p, 'the upgrade is bought', (s) => s.sites[0].level === 2);
          await tapWith(p, pointer, 'popup close');
          await until(p, 'the popup closes', (s) => s.popup === null);
          done.push('upgrade');
          await untilStill(p, 'the view rests', () => JSON.parse(Module.fieldlineState()).cameraTargetX);
          const from = (await state(p)).cameraTargetX;
          const b = await p.locator('#canvas').boundingBox();
          // Along the line: up a portrait canvas, across a turned one.
          if (b.width > b.height) {
            await pointer.drag(p, b.x + b.width * 0.35, b.y + b.height / 2, b.x + b.width * 0.65, b.y + b.height / 2);
          } else {
            await pointer.drag(p, b.x + b.width / 2, b.y + b.height * 0.35, b.x + b.width / 2, b.y + b.height * 0.65);
          }
          await untilStill(p, 'the view stops', () => JSON.parse(Module.fieldlineState()).cameraTargetX);
          if (Math.abs((await state(p)).cameraTargetX - from) > 0.5) done.push('drag');
        } catch (e) {
          done.push(`stopped: ${e.message.slice(0, 300)}`);
        } finally {
          await p.screenshot({ path: path.join(shotsDir, `pointer-${input}-${width}x${height}-${layout.replace(/ /g, '-')}.png`) })
            .catch(() => {});
          await c.close();
        }
        return done;
      };
      const outcomes = new Array(runs.length);
      let next = 0;
      await Promise.all([0, 1, 2].map(async () => {
        while (next < runs.length) {
          const i = next++;
          outcomes[i] = await play(runs[i]);
        }
      }));
      runs.forEach((r, i) => check(`by ${r.input} at ${r.width}x${r.height}, the canvas ${r.layout}: ` +
        'collect the offline reward, open and close the settings, buy an upgrade, slide the view',
        outcomes[i].join(',') === 'collected,settings,upgrade,drag', outcomes[i].join(', ')));
    }

    // ---- a farm moves to the desktop and back: the settings panel's export and import ----
    if (!fs.existsSync(simPath)) {
      check('a farm exported by the page imports on the desktop and back', false,
        `${simPath} is missing: build the tests or set FIELDLINE_SIM`);
    } else {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
      await waitForPlay(page);
      // The clipboard is read from here: the page's read is answered later.
      const clipboard = async () => {
        for (const end = Date.now() + HANG_MS; Date.now() < end; await page.waitForTimeout(100)) {
          const text = await page.evaluate(() => navigator.clipboard.readText());
          if (text) return text;
        }
        return '';
      };
      await page.evaluate(() => navigator.clipboard.writeText(''));
      await tap(page, 'settings');
      await until(page, 'the settings panel opens', () => !Module.fieldlineTargetPoint('settings export').error);
      await tap(page, 'settings export');
      const fromPage = await clipboard();
      const pageFarm = await state(page);
      // The desktop's side: a fresh data folder, the driver's --import, its state and its --export.
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fieldline-e2e-'));
      const sim = (args, input) => execFileSync(simPath, [...args, '--data-dir', dir],
        { input, encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'] });
      let desktopFarm = null, fromDesktop = '';
      try {
        sim(['--import', fromPage]);
        desktopFarm = JSON.parse(sim([], 'wait 1\nstate\nquit\n').trim().split('\n').pop());
        fromDesktop = sim(['--export']).trim();
      } catch (e) {
        console.log(`  fieldline-sim: ${e.message}`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
      check('a farm exported by the page imports on the desktop',
        desktopFarm !== null && kept(desktopFarm) === kept(pageFarm),
        `${kept(pageFarm)} -> ${desktopFarm && kept(desktopFarm)}`);
      // Back into a page that plays a new game: the imported farm replaces it, and the page restarts on it.
      if (!fromDesktop) throw new Error('fieldline-sim --export gave no line');
      await page.goto(url + '?fresh');
      await waitForPlay(page);
      const before = await state(page);
      await page.evaluate((t) => navigator.clipboard.writeText(t), fromDesktop);
      await tap(page, 'settings');
      await until(page, 'the settings panel opens', () => !Module.fieldlineTargetPoint('settings import').error);
      const restarted = page.waitForEvent('load', { timeout: HANG_MS });
      await tap(page, 'settings import');
      await restarted;
      await waitForStart(page);
      const back = await state(page);
      check('the desktop\'s export imports in the page through the settings panel',
        fromDesktop.length > 0 && kept(before) !== kept(pageFarm) && kept(back) === kept(pageFarm),
        `new game ${kept(before)} -> ${kept(back)}`);
    }

    // ---- a turned phone and a desktop window: the view fills them; the tutorial by touch and by mouse ----
    // The line of sites runs across a landscape screen: a finger (or the
    // mouse) slides the view sideways there, and taps and clicks land on the
    // labels' cards wherever the turned view puts them.
    for (const screen of [{ w: 844, h: 390, touch: true, name: 'turned-phone' },
      { w: 1920, h: 1080, touch: false, name: 'desktop' }]) {
      const c = await browser.newContext({ viewport: { width: screen.w, height: screen.h }, deviceScaleFactor: 1,
        isMobile: screen.touch, hasTouch: screen.touch });
      c.on('page', watch);
      c.setDefaultTimeout(HANG_MS);
      const p = await c.newPage();
      await p.goto(url);
      await waitForPlay(p);
      const canvas = await p.locator('#canvas').boundingBox();
      const covered = (canvas.width * canvas.height) / (screen.w * screen.h);
      check(`${screen.name} ${screen.w}x${screen.h}: the canvas covers the window`, covered >= 0.8,
        `${canvas.width}x${canvas.height}: ${(covered * 100).toFixed(0)}%`);
      const press = (name) => (screen.touch ? tap(p, name) : click(p, name));
      const handOn = async (target) => {
        await until(p, `the hand points at ${target}`, (s, t) => s.handTarget === t, target);
        const at = (await state(p)).t;
        await until(p, 'a second of game time', (s, t) => s.t >= t + 1.0, at);
      };
      await handOn('site 0 unlock');
      await press('site 0 unlock');
      await handOn('site 0 farmers');
      await press('site 0 farmers');
      await handOn('truck');
      await press('truck');
      await handOn('market');
      await press('market');
      await handOn('site 0 upgrade');
      await press('site 0 upgrade');
      await handOn('popup upgrade');
      await until(p, 'the upgrade can be paid', (s) => s.popup && s.popup.upgrade.interactable);
      await press('popup upgrade');
      await until(p, 'the first field reaches level 2', (s) => s.sites[0].level >= 2);
      // Up to level 5 in the popup, which the tutorial asks for next.
      for (let i = 0; i < 40 && (await state(p)).sites[0].level < 5; i++) {
        const s = await state(p);
        if (s.popup && s.popup.upgrade.interactable) {
          await press('popup upgrade');
          await until(p, 'the level rises', (now, level) => now.sites[0].level > level, s.sites[0].level);
        } else {
          await until(p, 'a second of game time', (now, t) => now.t >= t + 1.0, s.t);
        }
      }
      await press('popup close');
      await until(p, 'the popup closes', (s) => !s.popup);
      await until(p, 'the tutorial moves past the upgrades', (s) => s.onboardingStep >= 8);
      const closed = (await state(p)).t;
      await until(p, 'the popup has shrunk away', (s, t) => s.t >= t + 1.0, closed);
      const s = await state(p);
      check(`${screen.name}: the tutorial plays by ${screen.touch ? 'touch' : 'mouse'} to its building step`,
        s.onboardingStep >= 8 && s.sites[0].level >= 5, `step ${s.onboardingStep}, level ${s.sites[0].level}`);
      // From here the hand leads on: at what earns money (the farmers, the truck, the market)
      // until the building's unlock can be paid, then at the unlock and on to the tutorial's end.
      // A target still moving in when it is pressed is pressed again on the next round.
      const missed = [];
      for (let i = 0; i < 300 && (await state(p)).onboardingStep < 10; i++) {
        const now = await state(p);
        if (now.handTarget) await press(now.handTarget).catch((e) => missed.push(String(e.message || e)));
        await until(p, 'a second of game time', (s, t) => s.t >= t + 1.0, now.t);
      }
      const done = await state(p);
      check(`${screen.name}: the tutorial plays by ${screen.touch ? 'touch' : 'mouse'} to its end`,
        done.onboardingStep >= 10 && done.sites[1].bought,
        `step ${done.onboardingStep}, building bought ${done.sites[1].bought}` +
        (missed.length ? `; ${missed.length} presses missed, the last: ${missed[missed.length - 1]}` : ''));
      // The tutorial ends in the building's popup: closed, the farm is in view again.
      if (done.popup) {
        await press('popup close');
        await until(p, 'the popup closes', (s) => !s.popup);
        const shut = (await state(p)).t;
        await until(p, 'the popup has shrunk away', (s, t) => s.t >= t + 1.0, shut);
      }
      const green = await greenShare(p, `${screen.name}.png`);
      check(`${screen.name}: the farm fills the picture`, green > 0.15, `${(green * 100).toFixed(1)}% green pixels`);
      if (screen.touch) {
        // Turned back upright mid-game: the canvas follows the window and the view stays on the same place.
        const before = await state(p);
        await p.setViewportSize({ width: screen.h, height: screen.w });
        await until(p, 'the canvas is upright', () => {
          const c = document.getElementById('canvas');
          return c.width < c.height;
        });
        await until(p, 'a second of game time', (now, t) => now.t >= t + 1.0, before.t);
        const after = await state(p);
        const upright = await p.locator('#canvas').boundingBox();
        check(`${screen.name}: turned upright, the view stays where it was`,
          after.cameraTargetX === before.cameraTargetX && upright.width === screen.h && upright.height === screen.w,
          `camera x ${before.cameraTargetX} -> ${after.cameraTargetX}, canvas ${upright.width}x${upright.height}`);
      }
      await c.close();
    }

    // ---- a browser that cannot run the game says so on the page ----
    // WebGL2 taken away before the page's scripts run (getContext('webgl2')
    // gives nothing, as with WebGL switched off).
    const shown = async (init, what) => {
      const c = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      await c.addInitScript(init);
      const p = await c.newPage();
      await p.goto(url);
      const seen = await p.waitForFunction(() => {
        const box = document.getElementById('problem');
        return box && !box.hidden && box.getBoundingClientRect().height > 0 ? box.innerText : false;
      }, null, { timeout: HANG_MS }).then((h) => h.jsonValue(), () => '');
      await p.screenshot({ path: path.join(shotsDir, `cannot-start-${what}.png`) });
      return { c, p, seen };
    };
    {
      const { c, seen } = await shown(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      }, 'webgl2');
      check('without WebGL2 the page says what is missing and what to try',
        /WebGL2/.test(seen) && /Try:/.test(seen) && /hardware acceleration/.test(seen), JSON.stringify(seen));
      await c.close();
    }

    // ---- one tab per farm: a second tab is refused until it takes the farm over ----
    {
      const { tabs, a } = await phoneWithAField();
      const b = await tabs.newPage();
      await b.goto(url);
      const tabOf = (p) => p.evaluate(() => Module.fieldlineTabState());
      await b.waitForFunction(() => Module.fieldlineTabState().tab === 'blocked', null, { timeout: HANG_MS });
      const refused = await tabOf(b);
      const aRuns = (await state(a)).t;
      await until(a, 'the first tab plays on', (s, t) => s.t > t + 0.5, aRuns);
      check('a second tab is refused: "Fieldline is open in another tab", and it does not play',
        refused.message === 'Fieldline is open in another tab' &&
        !(await b.evaluate(() => Module.fieldlineStarted === true)), JSON.stringify(refused));
      await b.screenshot({ path: path.join(shotsDir, 'second-tab.png') });
      const fromA = await state(a);
      // Taking over there: the first tab saves, stops and reloads; the second plays what it saved.
      const aReloads = a.waitForEvent('load', { timeout: HANG_MS });
      await b.click('#fieldline-take-over');
      await waitForTouchable(b);
      await aReloads;
      await a.waitForFunction(() => Module.fieldlineTabState().tab === 'blocked', null, { timeout: HANG_MS });
      const taken = await state(b);
      check('taking the farm over plays what the first tab saved, and stops the first tab',
        kept(taken) === kept(fromA) && (await tabOf(a)).tab === 'blocked', `${kept(fromA)} -> ${kept(taken)}`);
      // A purchase in the second tab: the first field's next level.
      await tap(b, 'site 0 upgrade');
      await until(b, 'the upgrade popup opens', () => !Module.fieldlineTargetPoint('popup upgrade').error);
      await untilStill(b, 'the popup stands still', (n) => {
        const p = Module.fieldlineTargetPoint(n);
        return [p.x, p.y];
      }, 'popup upgrade');
      await tap(b, 'popup upgrade');
      await until(b, 'the first field is at level 2', (s) => s.sites[0].level === 2);
      const bought = await state(b);
      await b.reload();
      await waitForStart(b);
      const bAgain = await state(b);
      // The refused tab takes nothing while the playing one reloads: that one gets its farm back.
      const coverKept = await a.evaluate(() => ({ tab: Module.fieldlineTabState().tab,
        started: Module.fieldlineStarted === true }));
      check('the playing tab reloads and plays on; the refused tab keeps its cover',
        coverKept.tab === 'blocked' && !coverKept.started, JSON.stringify(coverKept));
      await a.reload();
      await a.waitForFunction(() => ['blocked', 'playing'].includes(Module.fieldlineTabState().tab), null,
        { timeout: HANG_MS });
      const aAgain = await tabOf(a);
      const bClosed = b.waitForEvent('close');
      await b.close({ runBeforeUnload: true });
      await bClosed;
      // With the second tab gone the first one takes the farm back: both tabs' purchases are there.
      await a.reload();
      await waitForStart(a);
      const aLast = await state(a);
      check('nothing of either tab is lost, after a reload of both',
        bAgain.sites[0].bought && bAgain.sites[0].level === 2 && kept(bAgain) === kept(bought) &&
        aAgain.tab === 'blocked' && kept(aLast) === kept(bought),
        `bought in the second tab ${kept(bought)}; it reloads with ${kept(bAgain)}; the first tab ` +
        `(${aAgain.tab} while the second plays) then ${kept(aLast)}`);
      await tabs.close();
    }

    // ---- two tabs opened at once: one plays, the other is refused, also when the first reloads ----
    // With the page channel the refused tab is told by the playing one; without
    // it, it gives up after its moment of patience.
    for (const [how, init] of [['asking on the page channel', null],
      ['without BroadcastChannel', () => { window.BroadcastChannel = undefined; }]]) {
      const c = await phone();
      if (init) await c.addInitScript(init);
      const pair = [await c.newPage(), await c.newPage()];
      await Promise.all(pair.map((p) => p.goto(url)));
      const settled = await Promise.all(pair.map(async (p) => (await p.waitForFunction(() =>
        window.Module && Module.fieldlineTabState && Module.fieldlineTabState().tab !== 'waiting' &&
        Module.fieldlineTabState().tab, null, { timeout: HANG_MS, polling: 50 })).jsonValue()));
      const player = pair[settled.indexOf('playing')];
      const refused = pair[settled.indexOf('blocked')];
      let seen = JSON.stringify(settled);
      if (player && refused) {
        await waitForStart(player);
        const t = (await state(player)).t;
        await until(player, 'the playing tab plays on', (s, from) => s.t > from + 0.5, t);
        const other = () => refused.evaluate(() => ({ started: Module.fieldlineStarted === true,
          message: Module.fieldlineTabState().message }));
        const first = await other();
        // The playing tab reloads: it gets the farm back, the refused one takes nothing.
        await player.reload();
        await waitForStart(player);
        const again = await other();
        seen += ` ${JSON.stringify(first)}; after the playing tab's reload ${JSON.stringify(again)}`;
        check(`two tabs opened at once, ${how}: one plays, the other says "Fieldline is open in another tab" ` +
          'and keeps saying it while the playing one reloads', [first, again].every((o) =>
          !o.started && o.message === 'Fieldline is open in another tab'), seen);
      } else {
        check(`two tabs opened at once, ${how}: one plays, the other is refused`, false, seen);
      }
      await c.close();
    }

    // ---- a reload whose old page lets go of the farm late: the new page waits and plays, uncovered ----
    {
      const { tabs, a } = await phoneWithAField();
      const before = kept(await state(a));
      // The old page's lock outlives it: a page of the site that runs no game
      // (so it never answers for the farm) queues for the lock now, gets it as
      // the old page lets go, and holds it until it is told to let go.
      await tabs.route(url + 'lock-holder', (r) => r.fulfill({ contentType: 'text/html',
        body: '<!doctype html><link rel="icon" href="data:,"><title>lock holder</title>' }));
      const late = await tabs.newPage();
      await late.goto(url + 'lock-holder');
      await late.evaluate(async () => {
        navigator.locks.request('fieldline-farm', () => new Promise((resolve) => { window.letGo = resolve; }));
        while (!(await navigator.locks.query()).pending.some((l) => l.name === 'fieldline-farm')) {
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
      });
      await a.reload();
      // Six questions go unanswered (2.5 s and more, past the 2 s a tab used to wait before its cover):
      // the page waits on, uncovered.
      const waited = await (await a.waitForFunction(() => {
        const t = window.Module && Module.fieldlineTabState && Module.fieldlineTabState();
        return t && (t.asked >= 6 || t.tab !== 'waiting') && Object.assign(t, { started: Module.fieldlineStarted === true });
      }, null, { timeout: HANG_MS, polling: 50 })).jsonValue();
      await late.evaluate(() => window.letGo());
      await waitForTouchable(a);
      const after = await a.evaluate(() => ({ tab: Module.fieldlineTabState(),
        cover: document.getElementById('fieldline-tab-cover') !== null }));
      const farm = kept(await state(a));
      check('a reload whose old page lets go late waits for the farm, then plays it with no cover',
        waited.tab === 'waiting' && waited.message === null && !waited.started &&
        after.tab.tab === 'playing' && !after.cover && farm === before,
        `waiting ${JSON.stringify(waited)}; then ${JSON.stringify(after)}; farm ${before} -> ${farm}`);
      await a.screenshot({ path: path.join(shotsDir, 'late-lock-reload.png') });
      // A holder that neither lets go nor answers (a frozen tab): after 20 questions the
      // cover offers "Play here", and "Play here" takes the farm from it.
      await late.evaluate(async () => {
        navigator.locks.request('fieldline-farm', () => new Promise(() => {})).catch(() => {});
        while (!(await navigator.locks.query()).pending.some((l) => l.name === 'fieldline-farm')) {
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
      });
      await a.reload();
      const offered = await (await a.waitForFunction(() => {
        const t = window.Module && Module.fieldlineTabState && Module.fieldlineTabState();
        return t && t.tab !== 'waiting' && Object.assign(t, { started: Module.fieldlineStarted === true,
          button: document.getElementById('fieldline-take-over') !== null });
      }, null, { timeout: HANG_MS, polling: 50 })).jsonValue();
      if (offered.button) await a.click('#fieldline-take-over');
      await waitForTouchable(a);
      const takenBack = kept(await state(a));
      check('a lock never let go nor answered for: after 20 questions the cover offers "Play here", which takes the farm',
        offered.tab === 'blocked' && offered.asked >= 20 && offered.message === 'Fieldline is open in another tab' &&
        offered.button && !offered.started && takenBack === before,
        `${JSON.stringify(offered)}; farm ${before} -> ${takenBack}`);
      await tabs.close();
    }

    // ---- a full or blocked page storage: the notice shows and the last good save stays ----
    {
      const quiet = async (init) => {
        // Saves fail here on purpose: the game's error lines are expected.
        const c = await browser.newContext({
          viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        if (init) await c.addInitScript(init);
        c.setDefaultTimeout(HANG_MS);
        return c;
      };
      const hideAndShow = async (p) => {
        await p.evaluate(() => {
          const set = (v) => {
            Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
            Object.defineProperty(document, 'hidden', { value: v === 'hidden', configurable: true });
            document.dispatchEvent(new Event('visibilitychange'));
          };
          set('hidden');
          set('visible');
        });
      };
      const full = await quiet();
      const p = await full.newPage();
      await p.goto(url);
      await waitForTouchable(p);
      await hideAndShow(p);  // a good save first
      const good = await p.evaluate(() => localStorage.getItem('fieldline:save.json'));
      await p.evaluate(() => {
        const setItem = Storage.prototype.setItem;
        window.fieldlineRealSetItem = setItem;
        Storage.prototype.setItem = function (k, v) {
          if (String(k).indexOf('fieldline:') === 0) throw new DOMException('the quota is used up', 'QuotaExceededError');
          return setItem.call(this, k, v);
        };
      });
      await tap(p, 'site 0 unlock');
      await until(p, 'the notice shows', (s) => s.saveNotice && s.saveNotice.shown);
      let s = await state(p);
      await p.screenshot({ path: path.join(shotsDir, 'storage-full.png') });
      const stillGood = await p.evaluate(() => localStorage.getItem('fieldline:save.json'));
      check('a full page storage shows the notice and keeps the last good save',
        /storage is full/.test(s.saveNotice.text) && s.sites[0].bought && good !== null && stillGood === good,
        JSON.stringify(s.saveNotice));
      await p.evaluate(() => { Storage.prototype.setItem = window.fieldlineRealSetItem; });
      await hideAndShow(p);
      await until(p, 'the notice goes once a save goes through', (s) => s.saveNotice === null);
      s = await state(p);
      const saved = await p.evaluate(() => JSON.parse(localStorage.getItem('fieldline:save.json')));
      check('once the storage has room the next save goes through and the notice goes',
        s.saveNotice === null && saved.studioSave.progression.farmsData[0].farmFieldsData[0].isUnlocked === true);
      await full.close();

      const blocked = await quiet(() => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('site data is switched off', 'SecurityError'); } });
      });
      const q = await blocked.newPage();
      await q.goto(url);
      await waitForTouchable(q);
      await tap(q, 'site 0 unlock');
      await until(q, 'the notice shows', (s) => s.saveNotice && s.saveNotice.shown);
      s = await state(q);
      check('a blocked page storage shows the notice and the game plays on',
        /does not let the page keep data/.test(s.saveNotice.text) && s.sites[0].bought, JSON.stringify(s.saveNotice));
      await blocked.close();
    }

    check('no page errors', errors.length === 0, errors.slice(0, 5).join(' | '));
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (e) => {
  console.error('web e2e:', e && e.stack ? e.stack : e);
  process.exit(1);
});
