// A slave station sends its weigh-ins to the stand-in online service from the page "Send
// Results to Master": the bar reaches 100 and the finished send shows "Done Uploading".
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { sendToMaster } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';
import { startService } from './standin.mjs';

const doneTimeoutMs = 30000;

let service;
let station;
let browser;

before(async () => {
  service = await startService();
  station = await startStation({
    ONLINEURL: service.url, ONLINECAFILE: service.ca, MODE: 3, MASTERID: '222-222-222',
    SLAVEID: '111-111-111',
  });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
  service?.stop();
});

test('a slave sends its weigh-ins: progress to 100 and "Done Uploading"', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'fetchcomp');
  await page.fill('#email', 'ann@example.org');
  await page.fill('#password', 'pa|ss word#1');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  await Promise.all([page.waitForNavigation(), page.getByRole('link', { name: 'Dam Derby' }).click()]);
  await page.goto(station.url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Select' }).first().click()]);
  for (const [team, weight] of [['501', '3.5'], ['502', '2.25'], ['501', '1']]) {
    await page.selectOption('#scaleteam', team);
    await page.selectOption('#scalespecies', { label: 'Bass' });
    await page.fill('#scalefish', '1');
    await page.fill('#scaleweight', weight);
    await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  }

  const message = await sendToMaster(page, station.url, doneTimeoutMs);
  assert.equal(await page.locator('#progressbar').count(), 1);
  assert.equal(message, 'Done Uploading');
  assert.equal(await page.locator('#progressvalue').innerText(), '100%');
  assert.equal(service.slaveWeighIns(), 3);
});
