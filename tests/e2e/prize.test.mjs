// The prize-giving: the organiser freezes the public standings at the station, a phone on the
// venue network sees them as they were at the freeze while the station sees every weigh-in,
// and lifting the freeze shows the phone the weigh-ins stored meanwhile.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startDeviceRelay, startStation } from './station.mjs';

// WS_SCREENSHOTS=docs/screenshots keeps the pictures for the documentation.
const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-prize-shots-'));

let station;
let browser;
let phoneBrowser;
let phone;

before(async () => {
  station = await startStation({ PRINTER: 'e2e-absent-printer', ASKFORTAG: 1 });
  browser = await startBrowser();
  phoneBrowser = await startBrowser();
  phone = await startDeviceRelay(station.port, '127.0.0.2');
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await createCompetition(page, station.url, {
    name: 'Prize Cup',
    categories: 'Open\nJunior',
    teams: [{ name: 'Hooked', tag: '11', category: 'Open' }, { name: 'Sinkers', tag: '22', category: 'Open' },
      { name: 'Reelers', tag: '33', category: 'Junior' }],
  });
  await page.goto(station.url + 'getweighstation');
  await weighIn(page, { team: 'Hooked', species: 'Bass', fish: 2, weight: '2.5' });
  await weighIn(page, { team: 'Reelers', species: 'Bass', fish: 1, weight: '1.75' });
  await page.close();
});

after(async () => {
  await phoneBrowser?.close();
  await browser?.close();
  phone?.close();
  await station?.stop();
});

async function holdFromStation(page, kind) {
  await page.goto(station.url + 'prizegiving');
  await page.check(`input[name="hold"][value="${kind}"]`);
  await Promise.all([page.waitForNavigation(), page.click('#holdbutton')]);
}

// The whole table: a phone starts with the compact columns, the weights come with "All columns".
async function phoneResults(phonePage) {
  await phonePage.goto(phone.url + 'results');
  const allColumns = phonePage.getByRole('button', { name: 'All columns' }).first();
  if (await allColumns.count()) await allColumns.click();
  return phonePage.locator('#body').innerText();
}

test('a frozen leaderboard: the phone sees the freeze, the station every weigh-in, the lift all', async () => {
  const page = await browser.context.newPage();
  const phonePage = await phoneBrowser.context.newPage();
  await phonePage.setViewportSize({ width: 390, height: 844 });

  await holdFromStation(page, 'freeze');
  assert.match(await page.locator('#holdstate').innerText(), /frozen since \d\d:\d\d/);

  await page.goto(station.url + 'getweighstation');
  await weighIn(page, { team: 'Sinkers', species: 'Carp', fish: 1, weight: '6.25' });

  await page.goto(station.url + 'results');
  const live = await page.locator('#body').innerText();
  // Every team is listed from the start: the weigh-in shows as its weight.
  assert.match(live, /6\.250/, 'the station sees the weigh-in after the freeze');
  assert.doesNotMatch(live, /frozen at/i);

  const frozen = await phoneResults(phonePage);
  assert.match(frozen, /Standings frozen at \d\d:\d\d/);
  assert.match(frozen, /Hooked/);
  assert.match(frozen, /2\.500/);
  assert.doesNotMatch(frozen, /6\.250/, 'the phone does not see a weigh-in after the freeze');
  await phonePage.goto(phone.url + 'weighed');
  assert.doesNotMatch(await phonePage.locator('#body').innerText(), /Sinkers/);
  await screenshot(phonePage, shots, 'prize-frozen-phone.png', '.standingshold');

  await page.goto(station.url + 'prizegiving');
  await Promise.all([page.waitForNavigation(), page.click('#liftbutton')]);
  const lifted = await phoneResults(phonePage);
  assert.match(lifted, /6\.250/);
  assert.doesNotMatch(lifted, /frozen at/i);
  await page.close();
  await phonePage.close();
});

test('hidden standings show the phone no team until the lift; a hold from a later time waits', async () => {
  const page = await browser.context.newPage();
  const phonePage = await phoneBrowser.context.newPage();
  await holdFromStation(page, 'hide');
  const hidden = await phoneResults(phonePage);
  assert.match(hidden, /hidden until the prize-giving/);
  for (const team of ['Hooked', 'Sinkers']) assert.doesNotMatch(hidden, new RegExp(team));

  await page.goto(station.url + 'prizegiving');
  await page.check('input[name="hold"][value="freeze"]');
  // Set a minute before midnight, so the hold waits (unless the test runs in that minute).
  await page.fill('#holdfrom', '23:59');
  await Promise.all([page.waitForNavigation(), page.click('#holdbutton')]);
  const state = await page.locator('#holdstate').innerText();
  if (!/frozen since/.test(state)) {
    assert.match(state, /will be frozen from 23:59/);
    assert.match(await phoneResults(phonePage), /6\.250/, 'live until the time comes');
  }
  await Promise.all([page.waitForNavigation(), page.click('#liftbutton')]);
  await page.close();
  await phonePage.close();
});

// What a PDF says, as pdftotext reads it.
function pdfText(bytes, name) {
  const file = join(shots, name);
  writeFileSync(file, bytes);
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

test('the certificates and result sheets are PDF files that name the winners', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'prizegiving');
  const certificates = await page.request.get(station.url + (await page.locator('#certificateslink').getAttribute('href')));
  assert.equal(certificates.headers()['content-type'], 'application/pdf');
  const text = pdfText(await certificates.body(), 'certificates.pdf');
  const first = text.split('\f')[0];
  assert.match(first, /Prize Cup/);
  assert.match(first, /1st place/);
  assert.match(first, /Overall/);
  assert.match(first, /Sinkers/, 'the heaviest catch wins');
  const sheets = await page.request.get(station.url + 'resultsheets');
  const sheetText = pdfText(await sheets.body(), 'resultsheets.pdf');
  assert.match(sheetText, /Provisional results/);
  assert.match(sheetText, /Page 1 of 1/);
  assert.match(sheetText, /Hooked/);

  const phonePage = await phoneBrowser.context.newPage();
  const fromPhone = await phonePage.request.get(phone.url + 'certificates');
  assert.notEqual(fromPhone.headers()['content-type'], 'application/pdf', 'only the station prints them');
  await phonePage.close();
  await page.close();
});

// The places the presentation shows now: [category, [place, team]...].
async function shownPlaces(page) {
  assert.equal(await page.locator('.category h2:visible').count(), 1, 'one category at a time');
  return page.evaluate(() => {
    const section = [...document.querySelectorAll('.category')].find((s) => !s.hidden);
    return [section.querySelector('h2').textContent,
      [...section.querySelectorAll('.place.shown')].map((p) =>
        [p.querySelector('.pos').textContent, p.querySelector('.team').firstChild.textContent])];
  });
}

test('the presentation reveals each category from its last prize place up to first, a step per key', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.goto(station.url + 'prizegiving');
  await Promise.all([page.waitForNavigation(), page.click('#presentationlink')]);
  assert.equal(await page.locator('#compname').innerText(), 'Prize Cup');
  assert.equal(await page.locator('header, .menu, #footer').count(), 0, 'no station frame');
  assert.deepEqual(await shownPlaces(page), ['Overall', []]);
  await page.keyboard.press('PageDown');
  assert.deepEqual(await shownPlaces(page), ['Overall', [['3rd', 'Reelers']]]);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await shownPlaces(page), ['Overall', [['2nd', 'Hooked'], ['3rd', 'Reelers']]]);
  await page.keyboard.press('Space');
  assert.deepEqual(await shownPlaces(page),
    ['Overall', [['1st', 'Sinkers'], ['2nd', 'Hooked'], ['3rd', 'Reelers']]]);
  await screenshot(page, shots, 'prize-presentation.png', '.place.shown');
  await page.keyboard.press('PageDown');
  assert.deepEqual(await shownPlaces(page), ['Junior', []]);
  await page.mouse.click(960, 540); // a click steps too
  assert.deepEqual(await shownPlaces(page), ['Junior', [['1st', 'Reelers']]]);
  await page.keyboard.press('PageUp');
  assert.deepEqual(await shownPlaces(page), ['Junior', []]);
  await page.close();
});

test('team cards carry each tag, and a code scanner typing a tag and Enter chooses the team', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'prizegiving');
  const cards = await page.request.get(station.url + (await page.locator('#teamcardslink').getAttribute('href')));
  assert.equal(cards.headers()['content-type'], 'application/pdf');
  const text = pdfText(await cards.body(), 'teamcards.pdf');
  for (const [team, tag] of [['Hooked', '11'], ['Sinkers', '22'], ['Reelers', '33']]) {
    assert.match(text, new RegExp(team));
    assert.match(text, new RegExp(`Tag ${tag}`));
  }

  await page.goto(station.url + 'getweighstation');
  // A scanner is a keyboard: one key at a time, then Enter.
  await page.click('#tagid');
  await page.keyboard.type('22', { delay: 20 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#scaleteam :checked')?.textContent === 'Sinkers(22)',
    null, { timeout: 20000 });
  // Enter chose the team and stored nothing: the weigh master goes on with the catch.
  assert.equal(await page.locator('#storedbanner, #confirmweighin').count(), 0);
  assert.match(page.url(), /getweighstation$/);
  await page.close();
});
