// Figures of publishing the results site to a web folder (nginx's WebDAV module on loopback):
// the seconds from a weigh-in stored on the station's page to the published results.json
// showing it, and the bytes (gzip bodies) and objects sent for one weigh-in, at 500 teams.
// Each weigh-in waits until the publisher is idle (its 10 s interval has passed), so a time is
// the refresh, the site build and the upload; one more weigh-in right after a publish shows the
// wait the interval adds.
//   Usage: node bench/publish/publish_figures.mjs   (WS_BUILD_DIR=..., TEAMS=500, ROUNDS=5)
// Needs the built weighstation and results_e2e_competition (scripts/build.sh --target
// browser_test_programs build).
import { execFileSync } from 'node:child_process';
import { basename, join } from 'node:path';
import { publishedResults, startDavServer } from '../../tests/e2e/dav_server.mjs';
import { startBrowser, startStation } from '../../tests/e2e/station.mjs';

const teams = Number(process.env.TEAMS || 500);
const rounds = Number(process.env.ROUNDS || 5);
const buildDir = process.env.WS_BUILD_DIR || join(import.meta.dirname, '..', '..', 'build');
const intervalMs = 10000;
const timeoutMs = 60000;
// The first publish sends the whole site: every report, the dashboard and a page per team.
const firstTimeoutMs = 300000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function publishStatus(page, url) {
  await page.goto(url + 'setup');
  const text = await page.locator('#publishstatus').innerText();
  const m = /Last published: (\S+ \S+) \((\d+) changed objects, (\d+) bytes\)/.exec(text);
  return m ? { when: m[1], objects: Number(m[2]), bytes: Number(m[3]), text } : { text };
}

const dav = await startDavServer('bench', 'bench password 1');
const station = await startStation({
  PUBLISH: 1, PUBLISHTARGET: dav.davUrl, PUBLISHUSER: 'bench', PUBLISHKEYFILE: dav.passwordFile,
});
const browser = await startBrowser();
try {
  const file = execFileSync(join(buildDir, 'results_e2e_competition'),
    [join(station.dir, 'competitions') + '/', String(teams - 3)], { encoding: 'utf8' }).trim();
  const selected = await fetch(station.url + 'setasdefault?' + basename(file),
    { headers: { Referer: station.url + 'selectcomp' } });
  if (selected.status !== 200) throw new Error(`selecting the competition: ${selected.status}`);
  const first = Date.now();
  let seen = 0;
  await publishedResults(dav.siteUrl, (r) => {
    if (r.teams.length !== seen) console.log(`results.json: ${(seen = r.teams.length)} teams`);
    return r.teams.length === teams;
  }, firstTimeoutMs);
  const jsonSeconds = (Date.now() - first) / 1000;
  const page = await browser.context.newPage();
  // The team pages follow results.json: the status changes when the whole site is sent.
  let whole = await publishStatus(page, station.url);
  while (!(whole.objects > 0) && Date.now() - first < firstTimeoutMs) {
    await sleep(100);
    whole = await publishStatus(page, station.url);
  }
  console.log(`first publish of ${teams} teams: results.json after ${jsonSeconds.toFixed(1)} s, ` +
    `the whole site after ${((Date.now() - first) / 1000).toFixed(1)} s: ` +
    `${whole.objects} objects, ${whole.bytes} bytes gzip`);

  const times = [];
  const bytes = [];
  const objects = [];
  for (let round = 1; round <= rounds + 1; round++) {
    // The last round weighs in right after a publish: it waits for the interval.
    const idle = round <= rounds;
    if (idle) await sleep(intervalMs + 1000);
    // The generated teams are 4 ... teams, each tagged with its id.
    const team = 4 + ((round * 97) % (teams - 3));
    const fishBefore = (await publishedResults(dav.siteUrl, () => true, timeoutMs))
      .teams.find((t) => t.tag === String(team))?.fish;
    const before = await publishStatus(page, station.url);
    await page.goto(station.url + 'getweighstation');
    // The competition has one species: the page holds it in a hidden field.
    await page.selectOption('#scaleteam', { label: `Team ${team}(${team})` });
    await page.fill('#scalefish', '3');
    // Weights are asked for only when the rules score them.
    if (await page.locator('#scaleweight').count()) await page.fill('#scaleweight', '2.5');
    await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
    const stored = Date.now();
    await publishedResults(dav.siteUrl, (r) => r.teams.find((t) => t.tag === String(team))?.fish === fishBefore + 3, timeoutMs);
    const seconds = (Date.now() - stored) / 1000;
    let after = await publishStatus(page, station.url);
    while (after.when === before.when) { await sleep(100); after = await publishStatus(page, station.url); }
    console.log(`weigh-in ${round}${idle ? '' : ' (right after a publish)'}: results.json showed it ` +
      `after ${seconds.toFixed(2)} s; ${after.objects} objects, ${after.bytes} bytes sent`);
    if (idle) { times.push(seconds); bytes.push(after.bytes); objects.push(after.objects); }
    if (!idle) await sleep(intervalMs + 1000);
  }
  console.log(`median of ${rounds} weigh-ins at ${teams} teams (publisher idle): ` +
    `${median(times).toFixed(2)} s to results.json (min ${Math.min(...times).toFixed(2)}, ` +
    `max ${Math.max(...times).toFixed(2)}), ${median(bytes)} bytes in ${median(objects)} objects`);
} finally {
  await browser.close();
  await station.stop();
  await dav.stop();
}
