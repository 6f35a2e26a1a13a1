// An organiser works with the online service through the pages only: logs in, sees the
// tournaments, fetches one into a new competition, selects it, weighs in a catch and finalises
// it; the final results archive arrives at the stand-in service (HTTPS with its own test CA).
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startBrowser, startStation } from './station.mjs';
import { startService } from './standin.mjs';

// The periodic scan runs every 15 s; the final archive may wait for the next one.
const uploadTimeoutMs = 60000;

let service;
let station;
let browser;

before(async () => {
  service = await startService();
  station = await startStation({ ONLINEURL: service.url, ONLINECAFILE: service.ca });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
  service?.stop();
});

async function finalArchive() {
  const deadline = Date.now() + uploadTimeoutMs;
  while (Date.now() < deadline) {
    for (const name of service.uploads()) {
      // The final archive holds the database file itself.
      if (service.upload(name).includes('.FDB')) return name;
    }
    await new Promise((r) => setTimeout(r, 250));
  }
  return null;
}

test('log in, fetch a tournament, weigh in, finalise: the final archive reaches the service', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));

  await page.goto(station.url + 'fetchcomp');
  await page.fill('#email', 'ann@example.org');
  await page.fill('#password', 'pa|ss word#1');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  const tournament = page.getByRole('link', { name: 'Dam Derby' });
  assert.equal(await tournament.count(), 1, 'the competition list shows the tournaments');

  await Promise.all([page.waitForNavigation(), tournament.click()]);
  assert.match(page.url(), /changecomp\?/, 'a reload does not fetch the tournament again');
  assert.match(await page.locator('body').innerText(), /Online Derby/);
  // Logged in: the header names the user and offers logging out.
  assert.match(await page.locator('header').innerText(), /ANN.*Logout/s);

  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Select' }).first().click()]);
  await page.selectOption('#scaleteam', '501');
  await page.selectOption('#scalespecies', { label: 'Bass' });
  await page.fill('#scalefish', '2');
  await page.fill('#scaleweight', '3.5');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);

  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Complete' }).first().click()]);
  await Promise.all([page.waitForNavigation(),
    page.getByRole('button', { name: 'Proceed with finalising this competition?' }).click()]);

  const name = await finalArchive();
  assert.ok(name, `no final archive arrived; uploads: ${service.uploads().join(', ')}`);
  assert.match(name, /^[0-9a-f]{32}\.upl$/);
  // Once sent, the archive leaves the station's queue and the page stops waiting.
  await page.waitForFunction(() => !document.body.innerText.includes('Waiting for competition to upload'),
    null, { timeout: uploadTimeoutMs });
  assert.deepEqual(errors, []);
});
