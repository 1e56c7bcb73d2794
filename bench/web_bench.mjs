// The browser build's frame, measured in headless Chromium on a phone
// (390x844 CSS pixels, touch): the main thread's time per frame, as the page
// itself times its frame callback (game and drawing), over at least FRAMES
// frames: median and 95th percentile, at 3 and at 1 device pixels per CSS
// pixel, with and without Chromium's 4x CPU throttle (a stand-in for a
// low-end phone); the late-game farm and a new one. The GPU process's
// software rasteriser sets this machine's frame rate, so the figure is the
// main thread's time, not frames per second.
//
// Usage: node web_bench.mjs SITE_DIR LATE_SAVE_DIR
//   SITE_DIR       the built site (tools/build-web), served by tools/serve-web
//   LATE_SAVE_DIR  save.json (and preferences.json) of the late-game farm
//                  (frame_bench late --save-to DIR)
// Prints one line per case: `web case=late scale=3 throttle=1 median_ms=...
// p95_ms=... frames=...`, and the bytes on the wire of one download of every
// file of the site, headers included, as a browser asks for them (gzip
// accepted): `web wire_bytes=...`. FRAMES (default 600) sets the frames per
// case; CASES (e.g. "late-3-1,new-3-1") picks cases by name-scale-throttle.
// PROFILE=FILE records the CDP profile of the first case's measured frames
// into FILE (a .cpuprofile for Chromium's DevTools) and prints the functions
// with the most time of their own; a build with function names
// (FIELDLINE_WEB_PROFILING=ON tools/build-web) names the module's.
//
// Sections:
//   settings and the server
//   the bytes on the wire
//   one case
//   the cases
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// ---- settings and the server ----
const here = path.dirname(fileURLToPath(import.meta.url));
// playwright-core drives /usr/bin/chromium; it is installed with the browser check's packages.
const require = createRequire(path.join(here, '../tests/e2e/package.json'));
const { chromium } = require('playwright-core');
const [siteDir, saveDir] = process.argv.slice(2);
if (!siteDir || !saveDir) {
  console.error('usage: node web_bench.mjs SITE_DIR LATE_SAVE_DIR');
  process.exit(2);
}
const FRAMES = Number(process.env.FRAMES || 600);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const HANG_MS = 300000;

// tools/serve-web on a free loopback port; resolves to its address.
function serve() {
  const server = spawn(path.join(here, '../tools/serve-web'), ['--port', '0', siteDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /served at (http:\/\/\S+)/.exec(text);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`serve-web stopped (${code})`)));
  });
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// ---- the bytes on the wire ----
// Every file of the site fetched once on its own connection, as a browser
// with an empty cache asks for it; the socket's bytes, headers included.
async function wireBytes(url) {
  let total = 0;
  for (const name of fs.readdirSync(siteDir).sort()) {
    total += await new Promise((resolve, reject) => {
      const req = http.get(new URL(name === 'index.html' ? './' : name, url), {
        agent: false, headers: { 'Accept-Encoding': 'gzip, deflate, br' },
      }, (res) => {
        if (res.statusCode !== 200) reject(new Error(`${name}: HTTP ${res.statusCode}`));
        res.resume();
        res.on('end', () => resolve(res.socket.bytesRead));
      });
      req.on('error', reject);
    });
  }
  return total;
}

// ---- one case ----
// The page on a fresh phone; `files` go into its storage before the game starts.
async function measure(browser, url, { scale, throttle, files, profile }) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: scale, isMobile: true, hasTouch: true,
    serviceWorkers: 'block',
  });
  await context.addInitScript((stored) => {
    if (sessionStorage.getItem('fieldline-bench')) return;
    sessionStorage.setItem('fieldline-bench', '1');
    localStorage.clear();
    for (const [name, text] of Object.entries(stored)) localStorage.setItem('fieldline:' + name, text);
  }, files);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.fieldlineStarted === true &&
    JSON.parse(Module.fieldlineState()).sites.length > 0, null, { timeout: HANG_MS, polling: 100 });
  const state = async () => JSON.parse(await page.evaluate(() => Module.fieldlineState()));
  const gameTime = async (t) => page.waitForFunction((t) => JSON.parse(Module.fieldlineState()).t >= t, t,
    { timeout: HANG_MS, polling: 100 });
  // The late farm was saved a while ago: its offline reward is collected first, as a player would.
  await gameTime(2.0);
  if ((await state()).offlineReward.shown) {
    await page.waitForFunction(() => !Module.fieldlineTargetPoint('offline collect').error, null,
      { timeout: HANG_MS, polling: 100 });
    const target = await page.evaluate(() => Module.fieldlineTargetPoint('offline collect'));
    await page.touchscreen.tap(target.x, target.y);
    await page.waitForFunction(() => !JSON.parse(Module.fieldlineState()).offlineReward.shown, null,
      { timeout: HANG_MS, polling: 100 });
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  // Into the farm's steady run, then the frames measured.
  await gameTime((await state()).t + 4.0);
  if (profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  const from = await page.evaluate(() => Module.fieldlineFrameTimes(1).count);
  await page.waitForFunction(({ from, n }) => Module.fieldlineFrameTimes(1).count >= from + n, { from, n: FRAMES },
    { timeout: HANG_MS, polling: 200 });
  if (profile) report(profile, (await cdp.send('Profiler.stop')).profile, FRAMES);
  const { count, ms } = await page.evaluate(() => Module.fieldlineFrameTimes());
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await context.close();
  if (errors.length) throw new Error(`the page failed: ${errors.join('; ')}`);
  const frames = ms.slice(-Math.min(ms.length, count - from)).sort((a, b) => a - b);
  return { median: quantile(frames, 0.5), p95: quantile(frames, 0.95), frames: frames.length };
}

// The profile's functions by their own time, per frame.
function report(file, profile, frames) {
  fs.writeFileSync(file, JSON.stringify(profile));
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    dt.set(profile.samples[i], (dt.get(profile.samples[i]) || 0) + (profile.timeDeltas[i] || 0));
  }
  for (const [id, us] of dt) {
    const f = byId.get(id).callFrame;
    const name = f.functionName || `(${f.url.split('/').pop() || 'anonymous'})`;
    self.set(name, (self.get(name) || 0) + us);
  }
  const top = [...self].filter(([n]) => n !== '(idle)' && n !== '(program)').sort((a, b) => b[1] - a[1]).slice(0, 40);
  for (const [name, us] of top) console.log(`profile ${(us / 1000 / frames).toFixed(3)} ms/frame ${name}`);
}

// ---- the cases ----
async function main() {
  const files = {};
  for (const name of ['save.json', 'preferences.json']) {
    const file = path.join(saveDir, name);
    if (fs.existsSync(file)) files[name] = fs.readFileSync(file, 'latin1');
  }
  if (!files['save.json']) throw new Error(`${saveDir} holds no save.json`);
  const server = await serve();
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  try {
    const cases = [];
    for (const scale of [3, 1]) {
      for (const throttle of [1, 4]) cases.push({ name: 'late', scale, throttle, files });
    }
    cases.push({ name: 'new', scale: 3, throttle: 1, files: {} });
    cases.push({ name: 'new', scale: 3, throttle: 4, files: {} });
    const picked = process.env.CASES ? process.env.CASES.split(',') : null;
    console.log(`web wire_bytes=${await wireBytes(server.url)}`);
    let profile = process.env.PROFILE;
    for (const c of cases) {
      if (picked && !picked.includes(`${c.name}-${c.scale}-${c.throttle}`)) continue;
      const r = await measure(browser, server.url, { ...c, profile });
      profile = null;
      console.log(`web case=${c.name} scale=${c.scale} throttle=${c.throttle} median_ms=${r.median.toFixed(3)} ` +
        `p95_ms=${r.p95.toFixed(3)} frames=${r.frames}`);
    }
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((e) => {
  console.error(`web_bench: ${e.message}`);
  process.exit(1);
});
