// A public dashboard keeps itself current through its event streams: after a weigh-in is
// discarded at the station, the panels change without the page being reloaded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { startBrowser, startStation } from './station.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.WS_BUILD_DIR || join(root, 'build');
const fixture = process.env.WS_RESULTS_FIXTURE || join(buildDir, 'results_e2e_competition');
const updateTimeoutMs = 20000;

let station;
let browser;
let competition;
// Changes are taken only from the station's own pages: sent as one of its links would be.
const fromStation = () => ({ headers: { Referer: station.url + 'selectcomp' } });

before(async () => {
  station = await startStation();
  browser = await startBrowser();
  competition = basename(
    execFileSync(fixture, [join(station.dir, 'competitions') + '/'], { encoding: 'utf8' }).trim());
  const selected = await fetch(station.url + 'setasdefault?' + competition, fromStation());
  assert.equal(selected.status, 200);
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

// The first team column of a panel's table.
function firstTeam(page, id) {
  return page.evaluate((panel) => {
    const cell = document.querySelector(`#${panel} tr td:nth-child(2)`);
    return cell ? cell.textContent.trim() : null;
  }, id);
}

test('dashboard panels follow a discard through their event streams', async () => {
  const page = await browser.context.newPage();
  let navigations = 0;
  page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) navigations += 1; });
  const response = await page.goto(station.url + 'dashboard');
  assert.equal(response.status(), 200);
  assert.equal(await firstTeam(page, 'overallposistion'), 'Alpha');
  assert.equal(await firstTeam(page, 'heaviestfish'), 'Alpha');
  assert.match(await page.textContent('#scaleinfo'), /Charlie/);

  const discarded = await fetch(station.url + 'discard?1|0', fromStation());
  assert.equal(discarded.status, 200);
  assert.match(await discarded.text(), /discard\?1\|1/);

  await page.waitForFunction(
    () => document.querySelector('#overallposistion tr td:nth-child(2)')?.textContent.trim() === 'Bravo',
    null, { timeout: updateTimeoutMs });
  await page.waitForFunction(
    () => document.querySelector('#heaviestfish tr td:nth-child(2)')?.textContent.trim() === 'Bravo',
    null, { timeout: updateTimeoutMs });
  assert.equal(navigations, 1, 'the panels changed without a reload');
  await page.close();
});

test('results pages answer from the cache with the standings of the last refresh', async () => {
  const body = await (await fetch(station.url + 'rawresults')).text();
  assert.match(body, /Overall Team Results/);
  assert.match(body, /Bravo/);
  const events = await fetch(station.url + 'getoverallposistion');
  assert.equal(events.status, 200);
  assert.equal(events.headers.get('content-type'), 'text/event-stream');
  assert.match(await events.text(), /^retry:\d+\r?\ndata:<table.*Bravo.*\r?\n\r?\n$/s);
});
