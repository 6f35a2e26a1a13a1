// A freeze of the public standings outlives a restart of the station (a power cut before the
// prize-giving): after the restart a device on the venue network still sees the standings of
// the freeze, not a weigh-in stored after it, until the organiser lifts the hold.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { startBrowser, startDeviceRelay, startStation } from './station.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.WS_BUILD_DIR || join(root, 'build');
const fixture = process.env.WS_RESULTS_FIXTURE || join(buildDir, 'results_e2e_competition');

let station;
let browser;
let device;

before(async () => {
  station = await startStation({ PRINTER: 'e2e-absent-printer' });
  browser = await startBrowser();
  const file = execFileSync(fixture, [join(station.dir, 'competitions') + '/'], { encoding: 'utf8' }).trim();
  const selected = await fetch(station.url + 'setasdefault?' + basename(file),
    { headers: { Referer: station.url + 'selectcomp' } });
  assert.equal(selected.status, 200);
});

after(async () => {
  device?.close();
  await browser?.close();
  await station?.stop();
});

// The overall standings as a device on the venue network reads them.
async function deviceReads() {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(device.url + 'results');
  const text = await page.locator('#body').innerText();
  await page.close();
  return text;
}

async function stationButton(kind) {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'prizegiving');
  if (kind === 'freeze') await page.check('input[name="hold"][value="freeze"]');
  await Promise.all([page.waitForNavigation(), page.click(kind === 'freeze' ? '#holdbutton' : '#liftbutton')]);
  await page.close();
}

test('a frozen leaderboard stays frozen for the public after a restart until it is lifted', async () => {
  await stationButton('freeze');
  const operator = await browser.context.newPage();
  await operator.goto(station.url + 'getweighstation');
  // One species and points by the fish: the form asks for neither species nor weight.
  const charlie = await operator.locator('#scaleteam option', { hasText: 'Charlie' }).getAttribute('value');
  await operator.selectOption('#scaleteam', charlie);
  await operator.fill('#scalefish', '3');
  await Promise.all([operator.waitForNavigation(), operator.getByRole('button', { name: 'Submit' }).click()]);
  await operator.close();

  const dir = station.dir;
  assert.equal(await station.stop({ keepDir: true }), 0);
  station = await startStation({}, () => {}, dir);
  device = await startDeviceRelay(station.port, '127.0.0.2');

  const frozen = await deviceReads();
  assert.match(frozen, /Standings frozen at \d\d:\d\d/);
  assert.match(frozen, /Alpha/);
  assert.doesNotMatch(frozen, /13\.000/, 'Charlie\'s weigh-in after the freeze stays hidden');
  const own = await browser.context.newPage();
  await own.goto(station.url + 'results');
  assert.match(await own.locator('#body').innerText(), /13\.000/, 'the station sees it');
  await own.close();

  await stationButton('lift');
  const lifted = await deviceReads();
  assert.match(lifted, /13\.000/);
  assert.doesNotMatch(lifted, /frozen at/i);
});
