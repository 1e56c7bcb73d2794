// End-to-end check of the browser build in headless Chromium: the game starts
// and draws, a real touch on the first field's unlock button buys it, and the
// bought field survives a reload (the save lives in IndexedDB).
//
// Usage: node web_e2e.mjs [BUILD_WEB_APP_DIR]   (default ../../build/web/apps/web)
// Writes screenshots to SHOTS_DIR (default ../../build/web/e2e).
import { chromium } from 'playwright-core';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const appDir = path.resolve(process.argv[2] || path.join(here, '../../build/web/apps/web'));
const shotsDir = path.resolve(process.env.SHOTS_DIR || path.join(here, '../../build/web/e2e'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const STEP_MS = 30000;  // the longest any one step may wait

// ---- a tiny static server for the build folder, on a free loopback port ----
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.resolve(dir, rel);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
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

async function waitForGame(page) {
  await page.waitForFunction(() => window.Module && Module.fieldlineStarted === true, null, { timeout: STEP_MS });
  // The farm loads and the screen uncovers.
  await page.waitForFunction(() => JSON.parse(Module.fieldlineState()).gameState === 'Gameplay', null,
    { timeout: STEP_MS });
  await page.waitForTimeout(2500);
}

async function main() {
  for (const f of ['index.html', 'game.js', 'game.wasm']) {
    if (!fs.existsSync(path.join(appDir, f))) throw new Error(`${path.join(appDir, f)} is missing: run tools/build-web`);
  }
  fs.mkdirSync(shotsDir, { recursive: true });
  const server = await serve(appDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  const errors = [];
  try {
    // A portrait phone: touch events, two device pixels per CSS pixel.
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

    await page.goto(url);
    await waitForGame(page);
    let s = await state(page);
    check('a new game starts with 10 money', s.money === 10, `money ${s.money}`);
    check('the first field is for sale', s.sites[0] && !s.sites[0].bought && s.sites[0].unlockShown);

    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
    });
    check('the canvas is sized in device pixels', size.w === size.cssW * 2 && size.h === size.cssH * 2,
      JSON.stringify(size));

    const shot = path.join(shotsDir, 'start.png');
    const img = decodePng(await page.screenshot({ path: shot }));
    const green = share(img, { x0: 0, x1: 1, y0: 0, y1: 1 }, (r, g, b) => g > r + 25 && g > b + 25);
    check('the meadow is green', green > 0.15, `${(green * 100).toFixed(1)}% green pixels (${shot})`);
    // The money counter sits at the top: bright text and its coin show there.
    const bright = share(img, { x0: 0, x1: 1, y0: 0, y1: 0.12 }, (r, g, b) => r > 200 && g > 200 && b > 200);
    const coin = share(img, { x0: 0, x1: 1, y0: 0, y1: 0.12 }, (r, g, b) => r > 180 && g > 130 && b < 90);
    check('the money counter is drawn', bright > 0.002 && coin > 0.0005,
      `top band: ${(bright * 100).toFixed(2)}% white, ${(coin * 100).toFixed(2)}% gold`);

    // A real touch where the unlock button is.
    const target = await page.evaluate(() => Module.fieldlineTargetPoint('site 0 unlock'));
    const box = await page.locator('#canvas').boundingBox();
    check('the unlock button is on screen', !target.error && target.visible, JSON.stringify(target));
    await page.touchscreen.tap(box.x + target.x, box.y + target.y);
    await page.waitForFunction(() => JSON.parse(Module.fieldlineState()).sites[0].bought, null, { timeout: 5000 })
      .catch(() => {});
    s = await state(page);
    // The shipped first field costs 4 of the 10 a new game starts with.
    check('the tap buys the first field', s.sites[0].bought && s.money === 6, `money ${s.money}, bought ${s.sites[0].bought}`);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(shotsDir, 'bought.png') });

    // Reloading leaves the page (it saves) and starts the game again from IndexedDB.
    await page.reload();
    await waitForGame(page);
    s = await state(page);
    check('the bought field survives a reload', s.sites[0].bought && s.money === 6,
      `money ${s.money}, bought ${s.sites[0].bought}`);
    await page.screenshot({ path: path.join(shotsDir, 'reloaded.png') });

    // The mouse is one finger too (desktop browsers): a drag slides the view along the farm.
    const before = (await state(page)).cameraTargetX;
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy - 150);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(cx, cy - 150 + 30 * i);
    await page.mouse.up();
    await page.waitForTimeout(1500);
    const after = (await state(page)).cameraTargetX;
    check('a mouse drag slides the view', Math.abs(after - before) > 0.5, `camera x ${before} -> ${after}`);

    // Hiding the page sends the game to the background: its clock stops and the
    // save reaches IndexedDB; showing it again resumes.
    const setVisibility = (v) => page.evaluate((v) => {
      Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
      Object.defineProperty(document, 'hidden', { value: v === 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, v);
    const syncs = await page.evaluate(() => Module.fieldlineSyncs);
    await setVisibility('hidden');
    const hiddenAt = (await state(page)).t;
    await page.waitForTimeout(700);
    const stillAt = (await state(page)).t;
    const synced = await page.waitForFunction((n) => Module.fieldlineSyncs > n, syncs, { timeout: 5000 })
      .then(() => true, () => false);
    check('a hidden page stops the game and saves to IndexedDB', stillAt === hiddenAt && synced,
      `t ${hiddenAt} -> ${stillAt}, synced ${synced}`);
    await setVisibility('visible');
    await page.waitForTimeout(500);
    const shownAt = (await state(page)).t;
    check('a shown page resumes the game', shownAt > stillAt, `t ${stillAt} -> ${shownAt}`);
    check('IndexedDB reported no error', (await page.evaluate(() => Module.fieldlineSyncError)) === null);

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
