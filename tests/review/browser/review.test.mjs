// fringe review in Debian's headless Chromium: the grid, a page, a dragged
// corner, an outline added and deleted, a save, then `fringe crop --from`
// making the corrected crop; and a 200-page grid opening whole. Its opening time
// is printed, and judged only when FRINGE_GRID_TARGET_MS is set: the benchmark
// script sets it, so that a loaded machine never fails the test suite.
// Usage: node review.test.mjs FRINGE MAKE_PAGES WORK_DIR [SCREENSHOT_DIR]
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [fringe, makePages, work, shots] = process.argv.slice(2);
const CHROMIUM = process.env.FRINGE_CHROMIUM || '/usr/bin/chromium';
const GRID_PAGES = 200;         // pages in the big grid
const GRID_TARGET_MS = Number(process.env.FRINGE_GRID_TARGET_MS || 0); // 0: not judged
const CROP_TOLERANCE_PX = 1;    // a corrected crop's sides against the dragged corners
const DRAG_PX = { x: 30, y: 20 }; // how far the corner is dragged on screen

function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
  console.log('ok - ' + what);
}

function run(program, args) {
  const r = spawnSync(program, args, { encoding: 'utf8' });
  if (r.status !== 0 && r.status !== 1) {
    throw new Error(`${program} ${args.join(' ')} exited ${r.status}: ${r.stderr}`);
  }
  return r.stdout;
}

// Width and height of a baseline or progressive JPEG, from its frame header.
function jpegSize(file) {
  const b = fs.readFileSync(file);
  for (let at = 2; at + 9 < b.length;) {
    const marker = b[at + 1];
    const length = b.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xc2) {
      return { height: b.readUInt16BE(at + 5), width: b.readUInt16BE(at + 7) };
    }
    at += 2 + length;
  }
  throw new Error(file + ': no JPEG frame header');
}

function distance(a, b) { return Math.hypot(b[0] - a[0], b[1] - a[1]); }

// Starts fringe review and resolves with its address and process.
function startReview(results) {
  const child = spawn(fringe, ['review', '-q', results], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', chunk => {
      out += chunk;
      const line = out.split('\n');
      if (line.length > 1) resolve({ child, url: line[0] });
    });
    child.on('exit', code => reject(new Error('fringe review exited ' + code)));
  });
}

function stopReview(child) {
  return new Promise(resolve => {
    child.removeAllListeners('exit');
    child.on('exit', code => resolve(code));
    child.kill('SIGTERM');
  });
}

async function gridOpenMs(page, url, count) {
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction(n => {
    const images = [...document.querySelectorAll('.card img')];
    return images.length === n && images.every(i => i.complete && i.naturalWidth > 0);
  }, count, { timeout: 60000 });
  return Date.now() - start;
}

async function correctOnePage(page, url, dir) {
  const grid = await gridOpenMs(page, url, 10);
  console.log(`# grid of 10 pages open in ${grid} ms`);
  check(await page.locator('.card.flagged').count() >= 1, 'the page without a photo is flagged');
  if (shots) await page.screenshot({ path: path.join(shots, 'review-grid.png') });

  const denied = await page.evaluate(async () => (await fetch('/api/pages')).status);
  check(denied === 403, 'a request without the token is refused');

  await page.locator('.card').nth(1).click();
  await page.waitForFunction(() => {
    const img = document.getElementById('page-image');
    return img.complete && img.naturalWidth > 0;
  });
  const handle = page.locator('#overlay circle[data-photo="0"][data-corner="2"]');
  const box = await handle.boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.move(cx + DRAG_PX.x, cy + DRAG_PX.y, { steps: 8 });
  await page.mouse.up();
  const dragged = await page.evaluate(() => app.edits.get(1)[0].corners);
  const zoom = await page.evaluate(() => pageView.zoom);
  const before = await page.evaluate(() => app.pages[1].photos[0].corners);
  check(Math.abs(dragged[2][0] - before[2][0] - DRAG_PX.x / zoom) < 2 / zoom &&
        Math.abs(dragged[2][1] - before[2][1] - DRAG_PX.y / zoom) < 2 / zoom,
        'the dragged corner followed the pointer');

  await page.click('#add');
  check(await page.locator('#overlay polygon').count() === 2, 'an outline was added');
  if (shots) await page.screenshot({ path: path.join(shots, 'review-page.png') });
  await page.click('#delete');
  check(await page.locator('#overlay polygon').count() === 1, 'the added outline was deleted');

  await page.keyboard.press('ArrowRight');
  check((await page.textContent('#page-title')).startsWith('Page 3 of'), 'the right arrow opens the next page');
  await page.keyboard.press('f');
  check((await page.textContent('#page-title')).includes('no photo'), 'F opens the next flagged page');
  await page.keyboard.press('Escape');
  check(await page.isVisible('#grid') && await page.locator('.badge.edited').count() === 1,
        'Esc goes back to the grid, the changed page marked');

  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Saved'));
  const lines = fs.readFileSync(path.join(dir, 'results.jsonl'), 'utf8').trim().split('\n');
  const saved = JSON.parse(lines[lines.length - 1]);
  check(saved.correction === true && saved.page === 1 && saved.photos.length === 1,
        'the save appended one correction line for page 2');
  check(saved.photos[0].corners.every((c, k) => distance(c, dragged[k]) < 0.01),
        'the correction holds the dragged corners');
  return saved.photos[0].corners;
}

function checkCorrectedCrop(dir, corners) {
  const out = run(fringe, ['crop', '--json', '--from', path.join(dir, 'results.jsonl'),
                           '-o', path.join(dir, 'again')]);
  const line = out.trim().split('\n').map(l => JSON.parse(l))[1];
  check(line.corrected === true && line.photo_files.length === 1, 'crop --from used the correction');
  const size = jpegSize(line.photo_files[0]);
  const across = (distance(corners[0], corners[1]) + distance(corners[3], corners[2])) / 2 + 1;
  const down = (distance(corners[0], corners[3]) + distance(corners[1], corners[2])) / 2 + 1;
  console.log(`# crop ${size.width} x ${size.height}, corners span ${across.toFixed(2)} x ${down.toFixed(2)}`);
  check(Math.abs(size.width - across) <= CROP_TOLERANCE_PX &&
        Math.abs(size.height - down) <= CROP_TOLERANCE_PX,
        'the corrected crop matches the dragged corners within 1 px');
}

// A results file of 200 pages, each a link to one of the ten generated ones.
function makeBigResults(dir) {
  const big = path.join(dir, 'big');
  fs.mkdirSync(big, { recursive: true });
  const source = fs.readFileSync(path.join(dir, 'results.jsonl'), 'utf8').trim().split('\n')
      .map(l => JSON.parse(l)).filter(l => !l.correction);
  const lines = [];
  for (let i = 0; i < GRID_PAGES; ++i) {
    const from = source[i % source.length];
    const name = `page${String(i).padStart(4, '0')}.jpg`;
    fs.symlinkSync(path.resolve(from.file), path.join(big, name));
    lines.push(JSON.stringify(Object.assign({}, from, { file: name })));
  }
  fs.writeFileSync(path.join(big, 'results.jsonl'), lines.join('\n') + '\n');
  return path.join(big, 'results.jsonl');
}

async function main() {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  process.chdir(work);
  run(makePages, ['pages', '10', '1200', '900']);
  run(fringe, ['crop', '-q', '--json', '--results', 'results.jsonl', 'pages', '-o', 'crops']);

  const context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: CHROMIUM,
    headless: true,
    bypassCSP: true, // the test's own probes are evaluated in the page
    viewport: { width: 1280, height: 800 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let review = null;
  try {
    const page = context.pages()[0] || await context.newPage();
    review = await startReview('results.jsonl');
    const corners = await correctOnePage(page, review.url, work);
    check(await stopReview(review.child) === 0, 'fringe review stops cleanly on SIGTERM');
    review = null;
    checkCorrectedCrop(work, corners);

    review = await startReview(makeBigResults(work));
    const first = await gridOpenMs(page, review.url, GRID_PAGES);
    const again = await gridOpenMs(page, review.url, GRID_PAGES);
    console.log(`# grid of ${GRID_PAGES} pages: first open ${first} ms, opened again ${again} ms`);
    if (GRID_TARGET_MS > 0) {
      check(again < GRID_TARGET_MS, `a ${GRID_PAGES}-page grid opens within ${GRID_TARGET_MS} ms`);
    }
  } finally {
    if (review) await stopReview(review.child);
    await context.close();
  }
}

main().catch(error => {
  console.error('not ok - ' + error.message);
  process.exit(1);
});
