// An official weighs in at the station through the pages only: a competition made on the
// station, three catches (one found by its tag number), the team summary while entering, the
// results and a dashboard following along, a discard that takes a catch out again, a reprint.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const updateTimeoutMs = 20000;
const shots = mkdtempSync(join(tmpdir(), 'ws-weighin-shots-'));

let station;
let browser;

before(async () => {
  // A printer that does not exist: receipts fail in the background, weighing goes on.
  station = await startStation({ ASKFORTAG: 1, PRINTER: 'e2e-absent-printer' });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

async function teamInfo(page, text) {
  await page.waitForFunction((t) => document.querySelector('#teaminfo')?.textContent.includes(t),
    text, { timeout: updateTimeoutMs });
  return page.locator('#teaminfo').innerText();
}

function leader(page) {
  return page.evaluate(() =>
    document.querySelector('#overallposistion tr td:nth-child(2)')?.textContent.trim() ?? null);
}

test('weigh in three catches, follow them on results and dashboard, discard one, reprint', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await createCompetition(page, station.url);

  // Selecting the competition lands on the weigh station, the tag field has the focus.
  assert.equal(await page.locator('form#weighstation').count(), 1);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'tagid');

  // First catch: the team picked from the list; its summary appears while entering.
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  assert.match(await teamInfo(page, 'Competition Total'), /Hooked/);
  await weighIn(page, { species: 'Bass', fish: 2, weight: 3.2 });

  // Second catch: the team found by its tag number.
  await page.fill('#tagid', '22');
  await page.press('#tagid', 'Enter');
  await page.waitForFunction(() => document.querySelector('#scaleteam :checked')?.textContent === 'Sinkers(22)',
    null, { timeout: updateTimeoutMs });
  assert.match(await teamInfo(page, 'Sinkers'), /Daily Total/);
  await weighIn(page, { species: 'Carp', fish: 1, weight: 5.5 });

  const results = await page.context().newPage();
  await results.goto(station.url + 'results');
  const table = await results.locator('body').innerText();
  assert.match(table, /Sinkers/);
  assert.match(table, /Hooked/);

  // A dashboard is open while the third catch puts Hooked in the lead.
  const dashboard = await page.context().newPage();
  await dashboard.goto(station.url + 'dashboard');
  await dashboard.waitForFunction(() => document.querySelector('#overallposistion tr td:nth-child(2)'),
    null, { timeout: updateTimeoutMs });
  assert.equal(await leader(dashboard), 'Sinkers');

  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  await weighIn(page, { species: 'Bass', fish: 3, weight: 9 });
  await dashboard.waitForFunction(
    () => document.querySelector('#overallposistion tr td:nth-child(2)')?.textContent.trim() === 'Hooked',
    null, { timeout: updateTimeoutMs });
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  const before = await teamInfo(page, 'Competition Total');
  assert.match(before, /12\.2/, before);
  const stationShot = await screenshot(page, shots, 'weigh-station.png', 'form#weighstation',
    { fullPage: true });
  const dashboardShot = await screenshot(dashboard, shots, 'dashboard.png', '#overallposistion',
    { fullPage: true });

  // Reprint the receipt of the last catch.
  const reprinted = page.waitForRequest((r) => r.url().includes('reprint?wid='));
  await page.locator('button.doreprint').click();
  await reprinted;

  // Discard the last catch: Hooked's totals fall and the dashboard gives the lead back.
  // Its question names the last weigh-in, whichever team is selected.
  const question = new Promise((resolve) => page.once('dialog', async (d) => {
    resolve(d.message());
    await d.accept();
  }));
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Discard' }).click()]);
  assert.match(await question, /Discard the last weigh-in\? Hooked, Bass, 3 fish, 9/);
  assert.match(page.url(), /getweighstation$/, 'a reload does not toggle the discard back');
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  const afterDiscard = await teamInfo(page, 'Competition Total');
  assert.match(afterDiscard, /3\.2/, afterDiscard);
  assert.doesNotMatch(afterDiscard, /12\.2/);
  await dashboard.waitForFunction(
    () => document.querySelector('#overallposistion tr td:nth-child(2)')?.textContent.trim() === 'Sinkers',
    null, { timeout: updateTimeoutMs });

  // The station still serves after the failed receipts.
  const again = await fetch(station.url + 'getweighstation');
  assert.equal(again.status, 200);
  assert.deepEqual(errors, []);
  console.log(`screenshots: ${stationShot} ${dashboardShot}`);
});
