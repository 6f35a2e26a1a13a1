// Spectators' screens: every public page on a phone without sideways scrolling, the scale page
// and dashboard on a venue screen, results downloaded as CSV, copied and printed. Screenshots
// of the phone results page, the venue scale page and the dashboard are kept in
// build/e2e-screenshots (or WS_SCREENSHOT_DIR).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const shots = process.env.WS_SCREENSHOT_DIR ||
  join(process.env.WS_BUILD_DIR || join(root, 'build'), 'e2e-screenshots');
const updateTimeoutMs = 20000;

const publicPages = ['currenttime', 'currenttime2', 'results', 'catresults', 'weighed', 'heavyfish',
  'heavybag', 'divresult', 'divtotresult', 'onscale', 'compinfo', 'teams', 'announcements', 'rules',
  'organisors', 'sponsors', 'dashboard', 'minidashboard2', 'showscalepage', 'showscaleonly',
  'showteaminfo', 'showteaminfo2', 'shownextteaminfo', 'teamprofile?teamid=1&', 'pictures',
  'listvideos', 'weather', 'license', 'help', 'currentweight'];

let station;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  station = await startStation();
  browser = await startBrowser();
  const page = await browser.context.newPage();
  await createCompetition(page, station.url, {
    name: 'Screen Cup',
    categories: 'Open\nJunior',
    teams: [{ name: 'Hooked', tag: '11', category: 'Open' }, { name: 'Sinkers', tag: '22', category: 'Open' },
      { name: '=1+2 Crew', tag: '33', category: 'Junior' }, { name: 'Reel Deal', tag: '44', category: 'Junior' }],
  });
  await weighIn(page, { team: 'Hooked(11)', species: 'Bass', fish: 2, weight: 3.2 });
  await weighIn(page, { team: 'Sinkers(22)', species: 'Carp', fish: 1, weight: 5.5 });
  await weighIn(page, { team: '=1+2 Crew(33)', species: 'Bass', fish: 3, weight: 7.25 });
  await weighIn(page, { team: 'Reel Deal(44)', species: 'Bass', fish: 1, weight: 1.5 });
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' }); // on the scale screens now
  await page.close();
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

// A page that only talks to the station: outside addresses (the weather widget) are refused.
async function stationOnlyPage(width, height) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height });
  await page.route('**/*', (route) => {
    const url = route.request().url();
    return url.startsWith(station.url) || url.startsWith('blob:')
      ? route.continue() : route.abort();
  });
  return page;
}

test('every public page fits a 390 px phone without sideways scrolling', async () => {
  const page = await stationOnlyPage(390, 844);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  for (const name of publicPages) {
    await page.goto(station.url + name);
    await page.waitForTimeout(300);
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth, view: document.documentElement.clientWidth,
      header: document.querySelector('header').getBoundingClientRect().height,
    }));
    assert.ok(widths.page <= widths.view + 1, `${name}: page is ${widths.page} px wide in ${widths.view}`);
    assert.ok(widths.header < 60, `${name}: header is ${widths.header} px high, one row expected`);
  }

  // Results with all columns: the table scrolls in its own box and keeps position and team in
  // view.
  await page.goto(station.url + 'results');
  await page.getByRole('button', { name: 'All columns' }).first().click();
  const table = page.locator('table.teamresulttable').first();
  const box = await table.evaluate((t) => ({ scroll: t.scrollWidth, client: t.clientWidth }));
  assert.ok(box.scroll > box.client, 'the wide results table scrolls inside its box');
  await table.evaluate((t) => { t.scrollLeft = 400; });
  const kept = await table.evaluate((t) => {
    const [pos, team] = [t.rows[1].cells[0], t.rows[1].cells[1]];
    const left = t.getBoundingClientRect().left;
    return [pos.getBoundingClientRect().left - left, team.className, pos.className];
  });
  assert.ok(Math.abs(kept[0]) < 2, 'the position column stays at the left edge');
  assert.match(kept[1], /stickcol/);
  const menu = await page.locator('select.reportchoice').evaluate((m) => m.getBoundingClientRect().right);
  assert.ok(menu <= 391, 'the report choice fits the screen');
  await screenshot(page, shots, 'phone-results.png', 'table.teamresulttable');

  // The open menu covers the header text under it.
  await page.hover('.dropdown > span');
  const covered = await page.evaluate(() => {
    const title = document.querySelector('#pageheader').getBoundingClientRect();
    const hit = document.elementFromPoint(title.left + 5, title.top + title.height / 2 + 60);
    const menuBox = document.querySelector('.dropdown-content');
    return { inside: menuBox.contains(hit), bg: getComputedStyle(menuBox).backgroundColor };
  });
  assert.equal(covered.bg, 'rgb(255, 255, 255)');
  assert.ok(covered.inside, 'the menu is on top of the page header');
  assert.deepEqual(errors, []);
  await page.close();
});

test('scale page and dashboard fill a 1920 x 1080 venue screen', async () => {
  const page = await stationOnlyPage(1920, 1080);
  await page.goto(station.url + 'showscalepage');
  await page.waitForFunction(() => document.querySelector('#onthescale')?.textContent.includes('Hooked'),
    null, { timeout: updateTimeoutMs });
  const scaleFont = await page.locator('#onthescale').evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(scaleFont >= 40, `scale text is ${scaleFont} px`);
  const used = await page.locator('#onthescale').evaluate((e) => e.getBoundingClientRect().width);
  assert.ok(used > 1500, `the scale page uses ${used} px of the width`);
  await screenshot(page, shots, 'venue-scale.png', '#onthescale');

  await page.goto(station.url + 'dashboard');
  await page.waitForTimeout(1500); // the streams answer once
  const font = await page.locator('#dashboard').evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(font >= 24, `dashboard text is ${font} px`);
  const captions = await page.locator('.dashpanel').filter({ has: page.locator('#overallposistion') })
    .locator('table.panelcaption th').allInnerTexts();
  assert.deepEqual(captions, ['#', 'Team', 'Points']);
  // The category list counts each category from 1.
  const categories = await page.locator('#categories tr').evaluateAll((rows) =>
    rows.map((r) => [r.cells[0]?.textContent.trim(), r.cells[2]?.textContent.trim()]));
  assert.deepEqual(categories.map(([p]) => p), ['1', '2', '1', '2'], JSON.stringify(categories));
  await screenshot(page, shots, 'venue-dashboard.png', '#dashboard');
  await page.close();
});

// Minimal CSV reader for the downloaded file: quoted cells, doubled quotes, CR LF lines.
function parseCsv(text) {
  const rows = [];
  for (const line of text.split('\r\n').filter((l) => l.length)) {
    const cells = [];
    const re = /"((?:[^"]|"")*)"(?:,|$)/g;
    let m;
    while ((m = re.exec(line)) !== null) cells.push(m[1].replace(/""/g, '"'));
    rows.push(cells);
  }
  return rows;
}

test('a results report downloads as CSV, copies with a confirmation and prints plainly', async () => {
  const page = await stationOnlyPage(1366, 768);
  await page.goto(station.url + 'results');
  const shown = await page.locator('table.teamresulttable').first().evaluate((t) =>
    [...t.rows].map((r) => [...r.cells].map((c) => c.textContent.replace(/\s+/g, ' ').trim())));
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Download CSV' }).first().click(),
  ]);
  assert.match(download.suggestedFilename(), /^overall-team-results.*\.csv$/);
  const bytes = readFileSync(await download.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 byte-order mark');
  const rows = parseCsv(bytes.subarray(3).toString('utf8'));
  assert.equal(rows.length, shown.length);
  const guarded = shown.map((r) => r.map((c) => (/^[=+\-@]/.test(c) && !/^-?\d+(\.\d+)?$/.test(c) ? `'${c}` : c)));
  assert.deepEqual(rows, guarded);
  assert.ok(rows.some((r) => r.includes("'=1+2 Crew")), 'a formula-like name is guarded');

  await page.getByRole('button', { name: 'Copy to Clipboard' }).first().click();
  assert.match(await page.locator('.copynote').first().textContent(), /Copied|Selected/);

  await page.emulateMedia({ media: 'print' });
  const print = await page.evaluate(() => ({
    header: getComputedStyle(document.querySelector('header')).display,
    footer: getComputedStyle(document.querySelector('footer')).display,
    menu: getComputedStyle(document.querySelector('table.resultsmenu')).display,
    cell: getComputedStyle(document.querySelector('.teamresulttable td')).color,
    breaks: getComputedStyle(document.querySelectorAll('#body .topheader')[1]).breakBefore,
  }));
  assert.deepEqual(print, { header: 'none', footer: 'none', menu: 'none', cell: 'rgb(0, 0, 0)', breaks: 'page' });
  await page.close();
});
