// A weigh-in day at the scale and on a tablet: no team chosen by chance, an unknown tag that
// says so, "4,35" read as 4.35 and "4,3,5" refused, a catch over the bag limit stored only once
// confirmed, a banner naming what was stored, readable column captions, and a tablet that must
// be paired at the station before it may weigh in or discard.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

// WS_SCREENSHOTS=docs/screenshots keeps the pictures for the documentation.
const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-weighday-shots-'));
const updateTimeoutMs = 20000;

let station;
let browser;
let tabletBrowser;
let proxy;
let tabletUrl;
let file;

// The tablet's browser runs on this machine, so it reaches the station through a relay that
// connects from 127.0.0.2: the station sees another device on the venue network.
function startTabletRelay(port) {
  return new Promise((resolve) => {
    const server = createServer((inbound) => {
      const outbound = createConnection({ host: '127.0.0.1', port, localAddress: '127.0.0.2' });
      inbound.pipe(outbound);
      outbound.pipe(inbound);
      const close = () => { inbound.destroy(); outbound.destroy(); };
      inbound.on('error', close);
      outbound.on('error', close);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

function auditLines() {
  const name = file.split('/').pop().replace('.FDB', '.audit.log');
  return readFileSync(join(station.dir, 'competitions', name), 'utf8').trim().split('\n');
}

async function submit(page) {
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
}

before(async () => {
  station = await startStation({ MANYDEVICES: 1, ASKFORTAG: 1, LASTTEAMNAME: 1, PRINTER: 'e2e-absent-printer' });
  browser = await startBrowser();
  tabletBrowser = await startBrowser();
  proxy = await startTabletRelay(station.port);
  tabletUrl = `http://127.0.0.1:${proxy.address().port}/`;
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  file = await createCompetition(page, station.url);
});

after(async () => {
  await tabletBrowser?.close();
  await browser?.close();
  proxy?.close();
  await station?.stop();
});

test('no team is chosen until one is picked, and an unknown tag says so and clears the team', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'getweighstation');
  // Remembering is on but nothing is remembered yet: the placeholder is shown, not a team.
  assert.equal(await page.locator('#scaleteam').inputValue(), '');
  assert.equal(await page.locator('#scaleteam option:checked').textContent(), 'Select Team');

  await page.fill('#tagid', '11');
  await page.press('#tagid', 'Enter');
  await page.waitForFunction(() => document.querySelector('#scaleteam :checked')?.textContent === 'Hooked(11)',
    null, { timeout: updateTimeoutMs });
  assert.equal(await page.locator('#tagunknown').isVisible(), false);

  await page.fill('#tagid', '999');
  await page.press('#tagid', 'Enter');
  await page.locator('#tagunknown').waitFor({ state: 'visible', timeout: updateTimeoutMs });
  assert.match(await page.locator('#tagunknown').innerText(), /No team has this tag: 999/);
  assert.equal(await page.locator('#scaleteam').inputValue(), '', 'the team chosen before is cleared');

  // Submitting now stores nothing: the form asks for a team first.
  await page.selectOption('#scalespecies', { label: 'Bass' });
  await page.fill('#scaleweight', '2');
  await page.getByRole('button', { name: 'Submit' }).click();
  assert.equal(await page.locator('#scaleteam').evaluate((e) => e.validity.valueMissing), true);
  assert.equal(await page.locator('#storedbanner').count(), 0);
});

test('"4,35" is stored as 4.35 and shown in a banner; "4,3,5" is refused before storing', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(station.url + 'getweighstation');
  await weighIn(page, { team: 'Hooked(11)', species: 'Bass', fish: 1, weight: '4,35' });
  const banner = page.locator('#storedbanner');
  assert.equal(await page.locator('#storedteam').innerText(), 'Hooked');
  assert.equal(await page.locator('#storedweight').innerText(), '4.35 kg');
  assert.match(await banner.innerText(), /1 fish .* points .* place 1 of 2/);
  mkdirSync(shots, { recursive: true });
  await screenshot(page, shots, 'weigh-stored-banner.png', '#storedbanner');

  for (const typed of ['4,3,5', '1,23.5', '4kg']) {
    await page.fill('#scaleweight', typed);
    await page.getByRole('button', { name: 'Submit' }).click();
    const field = page.locator('#scaleweight');
    assert.equal(await field.evaluate((e) => e.validity.patternMismatch), true, typed);
    assert.match(await field.evaluate((e) => e.validationMessage), /decimal separator/, typed);
  }
  // Nothing new: the banner still names the first catch, the page was not left.
  assert.equal(await page.locator('#storedweight').innerText(), '4.35 kg');

  // A script or an old page posting the same is refused by the station itself.
  const answer = await page.evaluate(async () => {
    const body = new URLSearchParams({
      scaleteam: document.querySelector('#scaleteam').value, scalespecies: '1', scalefish: '1',
      scaledead: '0', scaleshort: '0', scalelength: '0', scaleweight: '4,3,5', scalelate: '0', scaletourbonus: '0',
    });
    return (await fetch('addweight', { method: 'POST', body })).text();
  });
  assert.match(answer, /Not a number/);
  assert.equal(auditLines().filter((l) => l.includes('\tweigh-in\t')).length, 1);
});

test('result tables and the weigh form show readable captions, not column names', async () => {
  const page = await browser.context.newPage();
  const headers = async (path, selector) => {
    await page.goto(station.url + path);
    return (await page.locator(selector).allInnerTexts()).map((t) => t.trim());
  };
  const lastWeighed = await headers('onscale', 'td:first-child');
  assert.ok(lastWeighed.includes('Weighed at'), lastWeighed.join('|'));
  assert.ok(lastWeighed.includes('Species points'), lastWeighed.join('|'));
  const weighed = await headers('weighed', 'th');
  for (const caption of ['Weighed at', 'Bag penalty', 'Tour bonus'])
    assert.ok(weighed.includes(caption), `${caption} in ${weighed.join('|')}`);
  for (const shown of [...lastWeighed, ...weighed])
    assert.doesNotMatch(shown, /^[A-Z]+[_ ][A-Z_ ]+$/, 'no raw column name is shown');

  await page.goto(station.url + 'getweighstation');
  assert.match(await page.locator('#scalelabel').innerText(), /^Weight in kg/);
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  await page.waitForFunction(() => document.querySelector('#teaminfo')?.textContent.includes('Last weighed'),
    null, { timeout: updateTimeoutMs });
  assert.doesNotMatch(await page.locator('#teaminfo').innerText(), /WHEN_WEIGHED/);
  await page.close();
});

test('over the bag limit the catch is stored only once confirmed on the page, and audited', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'getweighstation');
  await page.selectOption('#scaleteam', { label: 'Sinkers(22)' });
  await page.selectOption('#scalespecies', { label: 'Carp' });
  await page.fill('#scalefish', '6');
  await page.fill('#scaleweight', '9,5');
  await submit(page);
  // The bag is five: the page asks instead of storing.
  await page.locator('#confirmweighin').waitFor({ timeout: updateTimeoutMs });
  assert.match(await page.locator('#confirmweighin').innerText(), /Bag Limit! 6 fish today against a bag limit of 5/);
  assert.equal(auditLines().filter((l) => l.includes('\tweigh-in\t')).length, 1, 'nothing stored yet');
  await Promise.all([page.waitForNavigation(), page.locator('#confirmstore').click()]);
  assert.match(await page.locator('#storedbanner').innerText(), /Sinkers .* 6 fish .* 9.5 kg/);
  const last = auditLines().pop();
  assert.match(last, /confirmed: Bag Limit! 6 fish today/);
});

test('a tablet waits with a code until the station allows it, then weighs and discards', async () => {
  const tablet = await tabletBrowser.context.newPage();
  await tablet.setViewportSize({ width: 820, height: 1180 });
  await tablet.goto(tabletUrl + 'getweighstation');
  await tablet.locator('#paircode').waitFor();
  const code = (await tablet.locator('#paircode').innerText()).trim();
  assert.match(code, /^\d{6}$/);
  assert.equal(await tablet.locator('form#weighstation').count(), 0);
  assert.equal(await tablet.locator('header a[href="getweighstation"]').count(), 0, 'no weigh menu');
  await screenshot(tablet, shots, 'pairing-device-code.png', '#paircode');

  // The station's own browser lists the waiting tablet and allows it.
  const desk = await browser.context.newPage();
  await desk.setViewportSize({ width: 1366, height: 768 });
  await desk.goto(station.url + 'weighdevices');
  const row = desk.locator('#waitingdevices tr', { hasText: code });
  assert.match(await row.innerText(), /127\.0\.0\.2/);
  await screenshot(desk, shots, 'pairing-weigh-devices.png', '#waitingdevices');
  await Promise.all([desk.waitForNavigation(), row.getByRole('button', { name: 'Allow' }).click()]);

  await tablet.waitForURL(/getweighstation$/, { timeout: updateTimeoutMs });
  await tablet.locator('form#weighstation').waitFor();
  const cookie = (await tabletBrowser.context.cookies()).find((c) => c.name === 'WEIGHDEVICE');
  assert.ok(cookie, 'the tablet holds its device cookie');
  assert.match(cookie.value, /^[0-9A-F]{64}$/);
  assert.equal(cookie.httpOnly, true);
  assert.equal(cookie.sameSite, 'Strict');

  await desk.goto(station.url + 'weighdevices');
  assert.match(await desk.locator('#paireddevices').innerText(), new RegExp(`Device ${code}`));

  // It weighs in; the trail names the device.
  await weighIn(tablet, { team: 'Hooked(11)', species: 'Bass', fish: 1, weight: '2,5' });
  assert.equal(await tablet.locator('#storedweight').innerText(), '2.5 kg');
  assert.match(auditLines().pop(), new RegExp(`^\\S+ \\S+\\t127\\.0\\.0\\.2 Device ${code}\\tweigh-in\\t`));
  assert.equal(await tablet.locator('header a[href="listdiscard"]').count(), 0, 'no list it cannot open');

  // Discard asks, then discards on the weigh station (not the clock).
  tablet.once('dialog', (dialog) => dialog.accept());
  await Promise.all([tablet.waitForNavigation(), tablet.locator('#scalediscard').click()]);
  await tablet.locator('form#weighstation').waitFor();
  assert.equal(await tablet.locator('#scalediscard').innerText(), 'Restore');
  assert.match(auditLines().pop(), new RegExp(`127\\.0\\.0\\.2 Device ${code}\\tdiscard\\t`));
});
