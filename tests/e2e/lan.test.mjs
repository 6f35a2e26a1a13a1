// Two stations at a venue without internet: the master serves the venue network itself, the
// slave trusts the master's certificate file, fetches the master's competition, weighs in and
// sends from "Send Results to Master"; the master fetches its slave's weigh-ins.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, sendToMaster, weighIn } from './forms.mjs';
import { freePort, startBrowser, startStation, waitForListener } from './station.mjs';

const doneTimeoutMs = 30000;
const stationPassword = 'venue pw|1';

let master;
let slave;
let browser;
let caDir;

before(async () => {
  const lanPort = await freePort();
  master = await startStation({
    MODE: 2, MASTERID: '111-111-111', LANSERVICE: 1, LANPASSWORD: stationPassword, LANPORT: lanPort,
  });
  await waitForListener(lanPort);
  // The certificate file a slave is given, as the master's setup page offers it.
  const certificate = await (await fetch(master.url + 'lancertificate')).text();
  caDir = mkdtempSync(join(tmpdir(), 'ws-e2e-ca-'));
  writeFileSync(join(caDir, 'master-ca.pem'), certificate);
  slave = await startStation({
    MODE: 3, MASTERID: '222-222-222', SLAVEID: '111-111-111',
    ONLINEURL: `https://127.0.0.1:${lanPort}/`, ONLINECAFILE: join(caDir, 'master-ca.pem'),
  });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await slave?.stop();
  await master?.stop();
  if (caDir) rmSync(caDir, { recursive: true, force: true });
});

// Each station is its own machine at the venue: no cookie of one reaches the other.
async function logIn(page, url, entry) {
  await browser.context.clearCookies();
  await page.goto(url + entry);
  await page.fill('#email', 'official@venue.test');
  await page.fill('#password', stationPassword);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
}

test('a slave weighs in for the master over the venue network and the master fetches it', async () => {
  const page = await browser.context.newPage();
  await createCompetition(page, master.url, { name: 'Dam Cup' });

  await logIn(page, slave.url, 'fetchcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('link', { name: 'Dam Cup' }).click()]);
  await page.goto(slave.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Select' }).first().click()]);
  await page.goto(slave.url + 'getweighstation');
  await weighIn(page, { team: 'Hooked', species: 'Bass', fish: 2, weight: 3.5 });
  await weighIn(page, { team: 'Sinkers', species: 'Carp', fish: 1, weight: 2.25 });

  const message = await sendToMaster(page, slave.url, doneTimeoutMs);
  assert.equal(message, 'Done Uploading');
  assert.equal(await page.locator('#progressvalue').innerText(), '100%');

  // The master has no online service of its own to log in to: its login page signs in to
  // its own venue-network service.
  await logIn(page, master.url, 'tfnlogin');
  await page.goto(master.url + 'fetchresults');
  const fetched = await page.content();
  assert.doesNotMatch(fetched, /Could not Process File/);
  assert.match(fetched, /Hooked/);
  await page.goto(master.url + 'weighed');
  const weighed = await page.content();
  for (const weight of [/3\.50*</, /2\.250*</])
    assert.match(weighed, weight, 'the slave\'s weigh-ins are among the master\'s');
});
