// Venue screens nobody touches: on a 1920×1080 kiosk screen a list longer than the screen pages
// through by itself, a screenful of whole rows at a time, and starts again at the top after the
// last page; on a results page (the whole page) and in the dashboard's long panels (inside the
// panel, which ends at the bottom of the screen). WS_SCREENSHOTS keeps the pictures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { screenshot } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.WS_BUILD_DIR || join(root, 'build');
const fixture = process.env.WS_RESULTS_FIXTURE || join(buildDir, 'results_e2e_competition');
const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-kiosk-paging-shots-'));
const pageMs = 1500; // the screens' paging interval, shortened for the test
const teams = 200;

let station;
let browser;
let captionsSeen = true; // on every page of the results after the first

before(async () => {
  station = await startStation();
  browser = await startBrowser();
  const file = execFileSync(fixture, [join(station.dir, 'competitions') + '/', String(teams - 3)],
    { encoding: 'utf8' }).trim();
  const selected = await fetch(station.url + 'setasdefault?' + basename(file),
    { headers: { Referer: station.url + 'selectcomp' } });
  assert.equal(selected.status, 200);
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

async function kioskScreen(path) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.addInitScript((ms) => { window.wsKioskPageMilliseconds = ms; }, pageMs);
  await page.goto(station.url + path);
  return page;
}

// What a box (or the page, for no selector) shows of its rows: the first row wholly shown, the
// first one cut off or below the bottom, where the box is scrolled to and how far it can go.
function shown(page, selector) {
  return page.evaluate((sel) => {
    const box = sel ? document.querySelector(sel) : null;
    const shownRows = [...(box || document).querySelectorAll('tr')].filter((r) => r.getBoundingClientRect().height > 0);
    // A results table's caption row stays on top of the page: the rows show below it.
    const captions = shownRows.filter((r) => r.querySelector('th'));
    const cell = (r) => r.querySelector('th').getBoundingClientRect(); // the cells stick, not the row
    const stuck = captions.filter((r) => window.scrollY > 0 && Math.abs(cell(r).top) <= 1);
    const top = box ? box.getBoundingClientRect().top : Math.max(0, ...stuck.map((r) => cell(r).bottom));
    const bottom = box ? box.getBoundingClientRect().top + box.clientHeight : window.innerHeight;
    const rows = box ? shownRows : shownRows.filter((r) => !captions.includes(r));
    const first = rows.findIndex((r) => r.getBoundingClientRect().top >= top - 1);
    const cut = rows.findIndex((r) => r.getBoundingClientRect().bottom > bottom + 1);
    const page = document.scrollingElement;
    return {
      first, cut, firstTop: rows[first].getBoundingClientRect().top - top,
      cutShows: cut < 0 ? 0 : bottom - rows[cut].getBoundingClientRect().top,
      at: box ? box.scrollTop : window.scrollY,
      end: box ? box.scrollHeight - box.clientHeight : page.scrollHeight - window.innerHeight,
      boxBottom: box ? box.getBoundingClientRect().bottom : 0,
      captionOnTop: stuck.length > 0,
    };
  }, selector);
}

// Follows the pages until the list is back at its top: each page starts with the row the one
// before cut off, and some page reaches the end.
async function followPages(page, selector, label) {
  // The screen may have paged on while the test looked at it: from its next return to the top.
  await page.waitForFunction((sel) => {
    const box = sel ? document.querySelector(sel) : null;
    return (box ? box.scrollTop : window.scrollY) === 0;
  }, selector, { timeout: 100 * pageMs, polling: 20 });
  let before = await shown(page, selector);
  assert.ok(before.end > 0 && before.cut > 0, `${label}: the list is longer than the screen`);
  let reachedEnd = false;
  for (let flips = 0; flips < 100; flips++) {
    await page.waitForFunction(([sel, at]) => {
      const box = sel ? document.querySelector(sel) : null;
      return (box ? box.scrollTop : window.scrollY) !== at;
    }, [selector, before.at], { timeout: 10 * pageMs, polling: 50 });
    const now = await shown(page, selector);
    if (now.at === 0) {
      assert.ok(reachedEnd, `${label}: back at the top only after the last page`);
      return flips + 1;
    }
    assert.ok(now.at > before.at, `${label}: pages on downwards`);
    if (!selector) captionsSeen = captionsSeen && now.captionOnTop;
    if (now.at < now.end) {
      assert.equal(now.first, before.cut, `${label}: the next page starts with the row cut off`);
      assert.ok(Math.abs(now.firstTop) <= 1, `${label}: a whole row at the top (${now.firstTop} px)`);
    }
    reachedEnd = reachedEnd || now.at >= now.end - 1;
    if (flips === 0) {
      await screenshot(page, shots, `kiosk-paged-${label}.png`, selector || 'table.teamresulttable');
    }
    before = now;
  }
  assert.fail(`${label}: never came back to the top`);
}

test('a results page longer than a kiosk screen pages through its rows and starts again', async () => {
  const page = await kioskScreen('results?kiosk=1');
  assert.ok(await page.locator('table.teamresulttable tr').count() > teams);
  const pages = await followPages(page, null, 'results');
  assert.ok(captionsSeen, 'the caption row stays on top of every page after the first');
  assert.ok(pages >= 3, `${pages} pages`);
  await page.close();
});

test('the dashboard\'s long panels end at the bottom of a kiosk screen and page through', async () => {
  const page = await kioskScreen('dashboard?kiosk=1');
  await page.waitForFunction(() => document.querySelectorAll('#everybody tr').length > 100);
  const panel = await shown(page, '#everybody');
  assert.ok(panel.boxBottom <= 1080, `the panel ends at ${panel.boxBottom} px`);
  assert.ok(panel.cutShows <= 1, `no half row at the panel's foot (${panel.cutShows} px of one)`);
  await followPages(page, '#everybody', 'dashboard');
  await page.close();
});
