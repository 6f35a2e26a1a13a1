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

// Navigation waits follow the click, not the address: saving pages set their address to the
// page shown, so a reload does not post again.
test('a competition made offline gets species and teams and becomes the current one', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));

  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'New Competition' }).click()]);

  await page.fill('#compname', 'Offline Open');
  await page.fill('#compprovince', 'Gauteng');
  await page.fill('#compvenue', 'Vaal Dam');
  await page.fill('#teammax', '2');
  await page.fill('#expression', 'numfish * 10 + valweight * pntweight');
  await page.waitForFunction(() => document.querySelector('#formulacheck').textContent.startsWith('OK'));
  await page.fill('#expression', 'numfish * (');
  await page.waitForFunction(() => document.querySelector('#formulacheck').textContent.startsWith('Error'));
  await page.fill('#expression', 'numfish * 10 + valweight * pntweight');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Create' }).click()]);

  // Species: the empty table offers one row; the add button copies it.
  await page.locator('input[name="1~S_NAME"]').first().fill('Bass');
  await page.locator('input[name="2~S_POINTS"]').first().fill('1');
  await page.locator('button.add').first().click();
  await page.locator('input[name="1~S_NAME"]').nth(1).fill('Carp');
  await page.locator('input[name="2~S_POINTS"]').nth(1).fill('2');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  assert.equal(await page.locator('input[name="1~S_NAME"]').count(), 2);
  assert.deepEqual(await page.locator('input[name="1~S_NAME"]').evaluateAll((l) => l.map((i) => i.value)),
    ['Bass', 'Carp']);

  // Teams with their anglers.
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Teams' }).first().click()]);
  await page.locator('input[name="3~TEAM"]').first().fill('Hooked');
  await page.locator('input[name="6~T_TAG"]').first().fill('1');
  await page.locator('input[name="7~ANGLERS"]').first().fill('Ann, Bob');
  await page.locator('button.add').first().click();
  await page.locator('input[name="3~TEAM"]').nth(1).fill('Sinkers');
  await page.locator('input[name="6~T_TAG"]').nth(1).fill('2');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  const names = await page.locator('input[name="3~TEAM"]').evaluateAll((l) => l.map((i) => i.value));
  assert.deepEqual(names, ['Hooked', 'Sinkers']);

  // Select it from the list; the menus now offer the competition's pages.
  await page.goto(station.url + 'selectcomp');
  assert.match(await page.content(), /Offline Open/);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Select' }).first().click()]);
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

test('teams come in from a CSV file and a team that never weighed can be deleted', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => d.accept());

  await page.goto(station.url + 'newcomp');
  await page.fill('#compname', 'Csv Cup');
  await page.fill('#compprovince', 'Limpopo');
  await page.fill('#compvenue', 'Flag Boshielo');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Create' }).click()]);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Teams' }).first().click()]);

  await page.getByRole('link', { name: 'Import teams from a CSV file' }).click();
  await page.setInputFiles('#csvfile', {
    name: 'teams.csv',
    mimeType: 'text/csv',
    buffer: Buffer.from('name,tag,angler1\nAlpha,1,Ann\nBeta,2,Ben\nGamma,3,\n'),
  });
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Import' }).click()]);
  assert.match(await page.content(), /3 teams imported/);
  const names = () => page.locator('input[name="3~TEAM"]').evaluateAll((l) => l.map((i) => i.value));
  assert.deepEqual(await names(), ['Alpha', 'Beta', 'Gamma']);
  assert.match(page.url(), /compteams\?/, 'a reload shows the teams without importing again');

  // The delete button asks, removes the row and deletes the team at once.
  const deleted = page.waitForResponse((r) => r.url().includes('deleteteam'));
  await page.locator('tr', { has: page.locator('input[value="Beta"]') }).locator('button.delete').click();
  await deleted;
  const file = await page.locator('#compfile').inputValue();
  await page.goto(`${station.url}compteams?${encodeURIComponent(file)}|`);
  assert.deepEqual(await names(), ['Alpha', 'Gamma']);
  assert.deepEqual(errors, []);
});

test('a tournament archive uploaded in the browser becomes a competition', async () => {
  const { execFileSync } = await import('node:child_process');
  const { mkdtempSync, readFileSync, rmSync } = await import('node:fs');
  const { join } = await import('node:path');
  const { tmpdir } = await import('node:os');
  const work = mkdtempSync(join(tmpdir(), 'ws-archive-'));
  const zip = join(work, 'gettournament_900.zip');
  const members = {
    'gettournament_tournament.txt': 'Name=Archive Derby\nCountry=South Africa\nTourID=900\nMaxTeamMembers=1\n',
    'gettournament_rules.txt': 'Be kind',
    'gettournament_organisors.txt': 'Club',
    'gettournament_categories.txt': 'Open\n',
    'gettournament_divisions.txt': '\n',
    'gettournament_gprules.txt': 'bagsize=5\n',
    'gettournament_teams.txt': '31,900,Trawlers,Open,,1,0\n',
    'gettournament_species.txt': 'Bass,1,1\n',
  };
  execFileSync('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name, text in json.loads(sys.argv[2]).items():
        z.writestr(name, text)
`, zip, JSON.stringify(members)]);

  const page = await browser.context.newPage();
  await page.goto(station.url + 'importarchive');
  await page.setInputFiles('#archive', { name: 'tournament.zip', mimeType: 'application/zip', buffer: readFileSync(zip) });
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Import' }).click()]);
  rmSync(work, { recursive: true, force: true });
  assert.match(await page.content(), /Archive Derby/);
  assert.match(page.url(), /changecomp\?/, 'a reload edits the competition instead of importing again');

  await page.goto(station.url + 'selectcomp');
  assert.match(await page.content(), /Archive Derby/);
});
