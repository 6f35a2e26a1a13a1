// A team name holding markup, found by its tag on the weigh station page: it shows as text and
// runs nothing, neither on the page nor when the tag lookup's answer is opened by itself.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { createCompetition } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const updateTimeoutMs = 20000;
const hostileName = '<img src=x onerror="window.__ran=(window.__ran||0)+1">';

let station;
let browser;

before(async () => {
  station = await startStation({ ASKFORTAG: 1 });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

test('a team named with markup is found by its tag as text', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await createCompetition(page, station.url, {
    teams: [{ name: 'Hooked', tag: '11' }, { name: hostileName, tag: '33' }],
  });
  assert.equal(await page.locator('form#weighstation').count(), 1);

  await page.fill('#tagid', '33');
  await page.press('#tagid', 'Enter');
  await page.waitForFunction(
    (name) => document.querySelector('#scaleteam :checked')?.textContent.startsWith(name),
    hostileName, { timeout: updateTimeoutMs });
  assert.equal(await page.evaluate(() => window.__ran), undefined, 'no markup of the name ran');
  assert.equal(await page.locator('#scaleteam img').count(), 0);

  // The lookup's answer opened as a page of its own, with a script in the fragment.
  const response = await page.goto(`${station.url}findteambytag?tagno=33#alert(1)`);
  assert.equal(response.headers()['content-type'], 'application/json');
  assert.equal(response.headers()['x-content-type-options'], 'nosniff');
  assert.equal(await page.evaluate(() => window.__ran), undefined);
  assert.equal(await page.locator('img').count(), 0);
  const answer = JSON.parse(await response.text());
  assert.equal(answer.teamname, hostileName);
  assert.deepEqual(errors, []);
});
