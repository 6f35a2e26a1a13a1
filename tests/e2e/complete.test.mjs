// After "Complete" the prize-giving still needs the results: the finished competition stays on
// every screen, read-only and marked final, until another is selected, and can be opened again
// from its backup. The backups page backs a competition up as a download.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

// WS_SCREENSHOTS=docs/screenshots keeps the pictures for the documentation.
const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-complete-shots-'));

let station;
let browser;

before(async () => {
  station = await startStation();
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

async function header(page) {
  return page.locator('#pageheader').first().innerText();
}

test('a completed competition stays readable and final until another is selected', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));

  await createCompetition(page, station.url, { name: 'Final Cup' });
  // The second one is made but not selected: the list selects its first row, Final Cup.
  await createCompetition(page, station.url, { name: 'Spare Cup', teams: [{ name: 'Drifters', tag: '33' }] });
  assert.match(await header(page), /Final Cup/);
  await page.goto(station.url + 'getweighstation');
  await weighIn(page, { team: 'Hooked', species: 'Bass', fish: 2, weight: '3.5' });

  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(),
    page.locator('tr', { hasText: 'Final Cup' }).getByRole('button', { name: 'Complete' }).click()]);
  assert.doesNotMatch(await page.content(), /INTERNET CONNECTION/, 'no service is set up');
  await Promise.all([page.waitForNavigation(),
    page.getByRole('button', { name: 'Proceed with finalising this competition?' }).click()]);
  assert.doesNotMatch(await page.locator('#competitions').innerText(), /Final Cup/);

  // Every screen still shows it, marked final.
  assert.match(await header(page), /Final Cup \(final\)/);
  await page.goto(station.url + 'results');
  assert.match(await header(page), /Final Cup \(final\)/);
  assert.match(await page.locator('body').innerText(), /Hooked/);
  await screenshot(page, shots, 'final-results.png', '#pageheader');
  await page.goto(station.url + 'dashboard');
  assert.match(await page.locator('body').innerText(), /Hooked/);
  await page.goto(station.url + 'compinfo');
  assert.match(await page.locator('body').innerText(), /Final Cup \(final\)/);

  // Read-only: the weigh station refuses a catch.
  const refused = await fetch(station.url + 'addweight', {
    method: 'POST',
    // As the station's own page sends it: changes need that sign.
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: new URL(station.url).origin },
    body: 'scalespecies=1&scalefish=1&scaleweight=1',
  });
  assert.match(await refused.text(), /This competition is complete/);

  // Selecting another competition replaces it.
  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(),
    page.locator('tr', { hasText: 'Spare Cup' }).getByRole('button', { name: 'Select' }).click()]);
  assert.match(await header(page), /Spare Cup/);
  await page.goto(station.url + 'results');
  assert.doesNotMatch(await page.locator('body').innerText(), /Hooked/);

  // Listed from its backup and opened again, read-only.
  await page.goto(station.url + 'backups');
  const row = page.locator('#backups tr', { hasText: 'Final Cup' });
  assert.equal(await row.count(), 1);
  await Promise.all([page.waitForNavigation(),
    page.locator('#backupnow tr', { hasText: 'Spare Cup' }).getByRole('button', { name: 'Back up now' })
      .click()]);
  assert.match(await page.locator('#backupnotice').innerText(), /Backed up Spare Cup/);
  assert.equal(await page.locator('#backups tr', { hasText: 'Spare Cup' }).count(), 1);
  await screenshot(page, shots, 'backups.png', '#backups', { fullPage: true });
  await Promise.all([page.waitForNavigation(),
    page.locator('#backups tr', { hasText: 'Final Cup' }).getByRole('button', { name: 'Open read-only' })
      .click()]);
  assert.match(await header(page), /Final Cup \(final\)/);
  await page.goto(station.url + 'results');
  assert.match(await page.locator('body').innerText(), /Hooked/);
  assert.deepEqual(errors, []);
});

test('back up now downloads the zip named by the competition GUID', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'backups');
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.locator('#backupnow tr', { hasText: 'Spare Cup' }).getByRole('button', { name: 'Back up now' })
      .click(),
  ]);
  assert.match(download.suggestedFilename(), /^[0-9a-f]{32}\.zip$/);
  const bytes = await (await fetch(station.url + 'backupfile?' + download.suggestedFilename())).arrayBuffer();
  assert.equal(Buffer.from(bytes).subarray(0, 2).toString(), 'PK');
  // Byte for byte the zip kept in the backups: no line end of the archive rewritten.
  const kept = readFileSync(join(station.dir, 'backup', download.suggestedFilename()));
  assert.ok(Buffer.from(bytes).equals(kept), 'the download is the backup file');
});
