// What the public's phones and the venue screens show: a phone reading a report, a kiosk screen, the scale
// screen keeping a stored result. WS_SCREENSHOTS=docs/screenshots keeps the pictures for the
// documentation.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, screenshot, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-public-screens-shots-'));
const updateTimeoutMs = 10000;

let station;
let browser;
let operator; // the station's own weigh station page

before(async () => {
  station = await startStation({ AUTOSCROLL: 1 });
  browser = await startBrowser();
  operator = await browser.context.newPage();
  await createCompetition(operator, station.url, {
    name: 'Riverside Cup with a rather long name',
    categories: 'Open\nJunior',
    teams: [{ name: 'Hooked on the Vaal River Bassmasters', tag: '11', category: 'Open' },
      { name: 'Sinkers', tag: '22', category: 'Open' }, { name: 'Reel Deal', tag: '33', category: 'Junior' }],
  });
  await weighIn(operator, { team: 'Hooked', species: 'Bass', fish: 2, weight: 3.2 });
  await weighIn(operator, { team: 'Sinkers(22)', species: 'Carp', fish: 1, weight: 5.5 });
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

async function phonePage() {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 390, height: 844 });
  return page;
}

function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

test('a phone reads every report\'s places, teams and figures without scrolling sideways', async () => {
  const page = await phonePage();
  const reports = [
    // Ranked by tour results (the new competition's rules), the points are shown as well.
    ['results', ['POS', 'TEAM', 'POINTS', 'RESULTS']], ['catresults', ['POS', 'TEAM', 'POINTS', 'RESULTS']],
    ['heavyfish', ['POS', 'TEAM', 'WEIGHT']], ['heavybag', ['POS', 'TEAM', 'BAG']],
    ['divresult', ['POS', 'TEAM', 'POINTS', 'RESULTS']], ['weighed', ['TEAM', 'WEIGHT', 'POINTS']],
  ];
  for (const [name, columns] of reports) {
    await page.goto(station.url + name);
    // The report's table (the statistics table beside some of them has no team).
    const seen = await page.locator('table.teamresulttable', { hasText: 'TEAM' }).first().evaluate((t) => {
      const visible = (c) => c.getBoundingClientRect().width > 0;
      const cells = [...t.rows[1].cells].filter(visible);
      return {
        // Captions may be shown in the reader's words ("Pos"); the columns are what count.
        header: [...t.rows[0].cells].filter(visible).map((c) => c.textContent.trim().toUpperCase()),
        right: Math.max(...cells.map((c) => c.getBoundingClientRect().right)),
        view: document.documentElement.clientWidth,
        page: document.documentElement.scrollWidth,
      };
    });
    assert.deepEqual(seen.header, columns, name);
    assert.ok(seen.right <= seen.view, `${name}: the figure ends at ${seen.right} px of ${seen.view}`);
    assert.ok(seen.page <= seen.view + 1, `${name}: the page is ${seen.page} px wide`);
  }

  // The overall report: Sinkers lead with 7.5 points (5.5 kg of carp at 2 points a fish).
  await page.goto(station.url + 'results');
  const first = await page.locator('table.teamresulttable').first().evaluate((t) =>
    [...t.rows[1].cells].filter((c) => c.getBoundingClientRect().width > 0).map((c) => c.textContent.trim()));
  assert.deepEqual(first.slice(0, 3), ['1', 'Sinkers', '7.500']);

  // The report choice is one select; the menu icon, the name and the language do not overlap.
  const layout = await page.evaluate(() => {
    const box = (s) => document.querySelector(s).getBoundingClientRect().toJSON();
    return { choice: box('select.reportchoice'), icon: box('.dropdown > span'), name: box('#pageheader'),
      language: box('#getlanguage'), menu: getComputedStyle(document.querySelector('table.resultsmenu')).display };
  });
  assert.ok(layout.choice.height < 50 && layout.choice.right <= 390, JSON.stringify(layout.choice));
  assert.equal(layout.menu, 'none');
  assert.ok(!overlap(layout.icon, layout.name), 'the menu icon is clear of the competition name');
  assert.ok(!overlap(layout.name, layout.language), 'the name is clear of the language');
  await screenshot(page, shots, 'phone-report.png', 'table.teamresulttable');

  await Promise.all([page.waitForNavigation(), page.selectOption('select.reportchoice', 'heavyfish')]);
  assert.match(page.url(), /heavyfish$/);

  // Other columns on demand: the table then scrolls in its own box, place and team kept in view.
  await page.goto(station.url + 'results');
  await page.getByRole('button', { name: 'All columns' }).first().click();
  const table = page.locator('table.teamresulttable').first();
  assert.ok(await table.evaluate((t) => t.rows[0].cells.length > 4 &&
    [...t.rows[0].cells].every((c) => c.getBoundingClientRect().width > 0)));
  await table.evaluate((t) => { t.scrollLeft = 400; });
  const kept = await table.evaluate((t) => t.rows[1].cells[0].getBoundingClientRect().left - t.getBoundingClientRect().left);
  assert.ok(Math.abs(kept) < 2, 'the place stays at the left edge');
  await page.close();
});

test('a kiosk screen has no menu, header or footer, fills the screen and hides the pointer', async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1920, height: 1080 });
  for (const name of ['dashboard?kiosk=1', 'results?kiosk', 'showscalepage?kiosk=1', 'currenttime?kiosk=1']) {
    await page.goto(station.url + name);
    const seen = await page.evaluate(() => ({
      frame: document.querySelectorAll('header, footer, .dropdown').length,
      menu: [...document.querySelectorAll('table.resultsmenu, select.reportchoice')]
        .filter((e) => e.getBoundingClientRect().height > 0).length,
      cursor: getComputedStyle(document.querySelector('#body')).cursor,
      width: document.querySelector('#body').getBoundingClientRect().width,
    }));
    assert.deepEqual({ ...seen, width: seen.width >= 1900 }, { frame: 0, menu: 0, cursor: 'none', width: true }, name);
  }
  // The same page without the option keeps its frame (and a cached kiosk answer is not reused).
  await page.goto(station.url + 'dashboard');
  assert.equal(await page.locator('header .dropdown').count(), 1);
  await page.goto(station.url + 'dashboard?kiosk=1');
  await page.waitForTimeout(1000); // the event streams answer once
  await screenshot(page, shots, 'kiosk-dashboard.png', '#dashboard');
  await page.close();
});

test('the scale screen shows the stored result until the next team is chosen', async () => {
  const screen = await browser.context.newPage();
  await screen.setViewportSize({ width: 1920, height: 1080 });
  await screen.goto(station.url + 'showscalepage?kiosk=1');
  await operator.goto(station.url + 'getweighstation');
  await weighIn(operator, { team: 'Reel Deal(33)', species: 'Bass', fish: 3, weight: 4.25 });
  // An earlier test's weigh-in may still be held on the screen: wait for this one.
  await screen.waitForFunction(() => document.querySelector('#storedresult .storedteam')?.textContent.includes('Reel Deal'),
    null, { timeout: updateTimeoutMs });
  const stored = async () => screen.evaluate(() => Object.fromEntries(['storedteam', 'storedfish',
    'storedweight', 'storedpoints', 'storedplace'].map((c) => [c, document.querySelector('#storedresult .' + c)?.textContent.trim()])));
  const expected = { storedteam: 'Reel Deal', storedfish: '3', storedweight: '4.25 kg', storedpoints: '7.25',
    storedplace: '2 of 3' };
  assert.deepEqual(await stored(), expected);
  // The reloaded weigh station page and a while on the scale do not take it away.
  await operator.waitForTimeout(2500);
  assert.deepEqual(await stored(), expected);
  await screenshot(screen, shots, 'scale-stored-result.png', '#storedresult');

  await operator.selectOption('#scaleteam', { label: 'Sinkers(22)' });
  await screen.waitForFunction(() => !document.querySelector('#storedresult') &&
    document.querySelector('#onthescale').textContent.includes('Sinkers'), null, { timeout: updateTimeoutMs });
  await screen.close();
});

test('tapping a team in a report opens its page with its weigh-ins, totals and places', async () => {
  const page = await phonePage();
  await page.goto(station.url + 'results');
  const reportPlace = await page.locator('table.teamresulttable tr', { hasText: 'Hooked on the Vaal' }).first()
    .evaluate((row) => row.cells[0].textContent.trim());
  await Promise.all([page.waitForNavigation(),
    page.locator('table.teamresulttable a.teamlink', { hasText: 'Hooked on the Vaal' }).first().click()]);
  assert.match(page.url(), /teampage\?name=/);
  assert.equal(await page.locator('#teamname').innerText(), 'Hooked on the Vaal River Bassmasters');
  const facts = await page.locator('table.teamfacts tr').evaluateAll((rows) =>
    Object.fromEntries(rows.map((r) => [r.cells[0].textContent.trim(), r.cells[1].textContent.trim()])));
  assert.equal(facts.Category, 'Open');
  const weighIns = await page.locator('table.teamweighins tr').evaluateAll((rows) =>
    rows.slice(1).map((r) => [...r.cells].slice(1, 5).map((c) => c.textContent.trim())));
  assert.deepEqual(weighIns, [['Bass', '2', '3.200', '5.200']]);
  const places = await page.locator('td.teamplace').allInnerTexts();
  assert.equal(places[0], reportPlace, 'the overall place the report gives');
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= 391, `the team page is ${width} px wide`);
  await screenshot(page, shots, 'phone-team-page.png', '#teampage');
  await page.close();
});

test('the stream overlay is transparent and shows each weigh-in for its time with a top five', async () => {
  const overlay = await browser.context.newPage();
  await overlay.setViewportSize({ width: 1920, height: 1080 });
  await overlay.goto(station.url + 'overlay?show=4');
  const frame = await overlay.evaluate(() => ({
    header: document.querySelectorAll('header, footer').length,
    background: getComputedStyle(document.body).backgroundColor,
  }));
  assert.deepEqual(frame, { header: 0, background: 'rgba(0, 0, 0, 0)' });
  await overlay.waitForFunction(() => document.querySelectorAll('#overlaytop tr').length >= 3, null,
    { timeout: updateTimeoutMs });
  assert.equal(await overlay.locator('#lowerthird').isVisible(), false, 'nothing weighed since it opened');

  await operator.goto(station.url + 'getweighstation');
  await weighIn(operator, { team: 'Sinkers(22)', species: 'Bass', fish: 1, weight: 2 });
  await overlay.waitForFunction(() => !document.querySelector('#lowerthird').hidden, null,
    { timeout: updateTimeoutMs });
  const strip = await overlay.locator('#lowerthird').innerText();
  assert.match(strip, /Sinkers/);
  assert.match(strip, /2 kg/);
  assert.match(strip, /place 1 of 3/);
  await screenshot(overlay, shots, 'stream-overlay.png', '#lowerthird');
  // Gone after its show time.
  await overlay.waitForFunction(() => document.querySelector('#lowerthird').hidden, null,
    { timeout: updateTimeoutMs });
  await overlay.close();
});

test('a report on another device follows a weigh-in within 5 s without reloading', async () => {
  const phone = await phonePage();
  await phone.goto(station.url + 'results');
  await phone.evaluate(() => { window.sameDocument = true; });
  const leader = () => phone.evaluate(() => {
    const row = document.querySelector('table.teamresulttable').rows[1];
    return [...row.cells].filter((c) => c.getBoundingClientRect().width > 0).map((c) => c.textContent.trim());
  });
  assert.notEqual((await leader())[1], 'Reel Deal');

  await operator.goto(station.url + 'getweighstation');
  await weighIn(operator, { team: 'Reel Deal(33)', species: 'Carp', fish: 2, weight: 9 });
  const stored = Date.now();
  await phone.waitForFunction(() => {
    const row = document.querySelector('table.teamresulttable').rows[1];
    return row.cells[1].textContent.includes('Reel Deal');
  }, null, { timeout: 5000, polling: 100 });
  const seconds = (Date.now() - stored) / 1000;
  const shown = await leader();
  assert.deepEqual(shown.slice(0, 3), ['1', 'Reel Deal', '20.250'], `after ${seconds} s`);
  assert.equal(await phone.evaluate(() => window.sameDocument), true, 'the table was swapped, not reloaded');
  assert.match(await phone.locator('.reportupdated').first().innerText(), /^updated \d\d:\d\d:\d\d$/);
  await screenshot(phone, shots, 'phone-report-followed.png', 'table.teamresulttable');
  await phone.close();
});
