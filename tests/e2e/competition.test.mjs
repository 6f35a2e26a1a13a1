// A person with a browser and no internet makes a competition on the station itself: details
// and scoring rules, species, teams with anglers; then selects it and finds it in the menus.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startBrowser, startStation } from './station.mjs';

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

test('a competition made offline gets species and teams and becomes the current one', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));

  await page.goto(station.url + 'selectcomp');
  await page.getByRole('button', { name: 'New Competition' }).click();
  await page.waitForURL(/newcomp/);

  await page.fill('#compname', 'Offline Open');
  await page.fill('#compprovince', 'Gauteng');
  await page.fill('#compvenue', 'Vaal Dam');
  await page.fill('#teammax', '2');
  await page.fill('#expression', 'numfish * 10 + valweight * pntweight');
  await page.waitForFunction(() => document.querySelector('#formulacheck').textContent.startsWith('OK'));
  await page.fill('#expression', 'numfish * (');
  await page.waitForFunction(() => document.querySelector('#formulacheck').textContent.startsWith('Error'));
  await page.fill('#expression', 'numfish * 10 + valweight * pntweight');
  await page.getByRole('button', { name: 'Create' }).click();
  await page.waitForURL(/createcomp/);

  // Species: the empty table offers one row; the add button copies it.
  await page.locator('input[name="1~S_NAME"]').first().fill('Bass');
  await page.locator('input[name="2~S_POINTS"]').first().fill('1');
  await page.locator('button.add').first().click();
  await page.locator('input[name="1~S_NAME"]').nth(1).fill('Carp');
  await page.locator('input[name="2~S_POINTS"]').nth(1).fill('2');
  await page.getByRole('button', { name: 'Submit' }).click();
  await page.waitForURL(/updatespecies/);
  assert.equal(await page.locator('input[name="1~S_NAME"]').count(), 2);
  assert.deepEqual(await page.locator('input[name="1~S_NAME"]').evaluateAll((l) => l.map((i) => i.value)),
    ['Bass', 'Carp']);

  // Teams with their anglers.
  await page.getByRole('button', { name: 'Teams' }).first().click();
  await page.waitForURL(/compteams/);
  await page.locator('input[name="3~TEAM"]').first().fill('Hooked');
  await page.locator('input[name="6~T_TAG"]').first().fill('1');
  await page.locator('input[name="7~ANGLERS"]').first().fill('Ann, Bob');
  await page.locator('button.add').first().click();
  await page.locator('input[name="3~TEAM"]').nth(1).fill('Sinkers');
  await page.locator('input[name="6~T_TAG"]').nth(1).fill('2');
  await page.getByRole('button', { name: 'Submit' }).click();
  await page.waitForURL(/updateteams/);
  const names = await page.locator('input[name="3~TEAM"]').evaluateAll((l) => l.map((i) => i.value));
  assert.deepEqual(names, ['Hooked', 'Sinkers']);

  // Select it from the list; the menus now offer the competition's pages.
  await page.goto(station.url + 'selectcomp');
  assert.match(await page.content(), /Offline Open/);
  await page.getByRole('button', { name: 'Select' }).first().click();
  await page.waitForURL(/setasdefault/);
  assert.match(await page.locator('#pageheader').first().innerText(), /Offline Open/);
  const menu = await page.locator('.dropdown-content').innerHTML();
  assert.match(menu, /href="teams"/);
  assert.match(menu, /href="getweighstation"/);

  await page.goto(station.url + 'teams');
  const teams = await page.locator('table.prettytable').innerText();
  assert.match(teams, /Hooked \(Ann - Bob\)/);
  assert.match(teams, /Sinkers/);
  await page.goto(station.url + 'compinfo');
  assert.match(await page.content(), /Carp/);
  assert.deepEqual(errors, []);
});
