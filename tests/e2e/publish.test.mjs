// The station publishes its results site to a web folder (nginx's WebDAV module with basic
// authentication, on loopback): a weigh-in made on the station's pages appears in the
// published results.json and on the published pages, read from the same folder as a plain web
// host serves it; the setup page shows the last publish, and a wrong password as an error.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { publishedResults, startDavServer } from './dav_server.mjs';
import { createCompetition, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const publishTimeoutMs = 45000;
const user = 'station';
const password = 'e2e correct password';

let dav;
let station;
let browser;

before(async () => {
  dav = await startDavServer(user, password);
  station = await startStation({
    PUBLISH: 1,
    PUBLISHTARGET: dav.davUrl,
    PUBLISHUSER: user,
    PUBLISHKEYFILE: dav.passwordFile,
  });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
  await dav?.stop();
});

async function setupPublishText(page) {
  await page.goto(station.url + 'setup');
  return page.locator('#publishstatus').innerText();
}

test('a weigh-in on the station reaches the published site', async () => {
  const page = await browser.context.newPage();
  await createCompetition(page, station.url, { name: 'Published Cup' });
  await weighIn(page, { team: 'Hooked', species: 'Bass', fish: 2, weight: 3.25 });
  const started = Date.now();
  const results = await publishedResults(dav.siteUrl,
    (r) => r.teams.some((t) => t.team === 'Hooked' && t.fish === 2), publishTimeoutMs);
  console.log(`results.json showed the weigh-in ${((Date.now() - started) / 1000).toFixed(1)} s after it was stored`);
  assert.equal(results.competition.name, 'Published Cup');
  assert.equal(results.teams.find((t) => t.team === 'Hooked').place, 1);
  assert.ok(results.lastWeighIn, 'the last weigh-in time is published');

  // The published pages, read as any reader on the internet reads them.
  const reader = await browser.context.newPage();
  await reader.goto(dav.siteUrl + 'index.html');
  await reader.getByRole('link', { name: 'Overall Standings' }).first().click();
  await reader.waitForURL(/results\.html$/);
  assert.match(await reader.locator('main').innerText(), /Hooked/);
  // A report page reads the last weigh-in time from results.json.
  await reader.waitForFunction((when) => document.getElementById('lastweighin')?.textContent === when,
    results.lastWeighIn);
  // The team's name leads to its own published page.
  await reader.getByRole('link', { name: /^Hooked/ }).first().click();
  await reader.waitForURL(/team-\d+\.html$/);
  assert.match(await reader.locator('#teamname').innerText(), /Hooked/);
  assert.match(await reader.locator('table.teamweighins').innerText(), /3[.,]25/);

  const status = await setupPublishText(page);
  assert.match(status, /Last published: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d/);
  assert.doesNotMatch(status, /Error/);
});

test('a wrong password is a clear error on the setup page', async () => {
  const page = await browser.context.newPage();
  writeFileSync(dav.passwordFile, 'a wrong password\n');
  await page.goto(station.url + 'getweighstation');
  await weighIn(page, { team: 'Sinkers', species: 'Carp', fish: 1, weight: 1.5 });
  const deadline = Date.now() + publishTimeoutMs;
  let status = '';
  while (Date.now() < deadline && !/401/.test(status)) {
    status = await setupPublishText(page);
    await new Promise((r) => setTimeout(r, 500));
  }
  assert.match(status, /Error: .*401.*user name or password was refused/);
  assert.doesNotMatch(status, /a wrong password/);
});
