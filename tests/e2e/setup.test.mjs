// The station set up from the browser, as on a station without a display: imperial units, tag
// numbers and a new port saved on the setup page; the restarted station sends the browser to
// its new address and the weigh station page follows the new settings. Devices on the network
// never reach the page. A restarted program opens the competition that was selected.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { after, before, test } from 'node:test';
import { createCompetition } from './forms.mjs';
import { freePort, startBrowser, startStation } from './station.mjs';

const restartTimeoutMs = 20000;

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

// A GET from another loopback address, as a device on the network would send it.
function getFrom(localAddress, url) {
  return new Promise((resolve, reject) => {
    const req = request(url, { localAddress }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('units, tag numbers and the port saved on the setup page reach the weigh station', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await createCompetition(page, station.url,
    { name: 'Setup Cup', species: [['Bass', '1']], teams: [{ name: 'Hooked', tag: '11' }] });
  await page.goto(station.url + 'getweighstation');
  assert.equal(await page.locator('#scaleweight').count(), 1, 'metric to begin with');
  assert.equal(await page.locator('#tagid').count(), 0, 'no tag numbers to begin with');

  await page.goto(station.url + 'home');
  assert.equal(await page.locator('.dropdown-content a[href="setup"]').count(), 1, 'in the menu');
  await page.goto(station.url + 'setup');
  assert.equal(await page.locator('#SLAVEID').isVisible(), false, 'the master id shows for a slave only');
  await page.check('input[name="MODE"][value="3"]');
  assert.equal(await page.locator('#SLAVEID').isVisible(), true);
  await page.check('input[name="MODE"][value="0"]');

  const newPort = await freePort();
  await page.fill('#PORT', '');
  await page.type('#PORT', `${newPort}x`);
  assert.equal(await page.inputValue('#PORT'), String(newPort), 'numbers only');
  await page.check('input[name="UNITS"][value="1"]');
  await page.check('#ASKFORTAG');
  await page.click('#savesetup');
  await page.waitForURL(`http://127.0.0.1:${newPort}/setup`, { timeout: restartTimeoutMs });
  assert.equal(await page.locator('input[name="UNITS"][value="1"]').isChecked(), true);
  assert.equal(await page.locator('#ASKFORTAG').isChecked(), true);

  const newUrl = `http://127.0.0.1:${newPort}/`;
  await page.goto(newUrl + 'getweighstation');
  assert.equal(await page.locator('#scalepounds').count(), 1, 'imperial weight fields');
  assert.equal(await page.locator('#scaleounces').count(), 1);
  assert.equal(await page.locator('#scaleweight').count(), 0);
  assert.equal(await page.locator('#tagid').count(), 1, 'the tag number field');
  await assert.rejects(fetch(station.url + 'home'), 'the old port is closed');

  // The calculator answers on the page.
  await page.goto(newUrl + 'setup');
  await page.selectOption('#predefined', { label: 'Pi' });
  await page.click('#calculate');
  await page.waitForFunction(() => document.querySelector('#calcresults').textContent.includes('3.1416'));
  assert.deepEqual(errors, []);

  // A device on the network never gets the page.
  const fromDevice = await getFrom('127.0.0.2', newUrl + 'setup');
  assert.doesNotMatch(fromDevice.body, /name="PORT"/);
  assert.match(fromDevice.body, /id="currenttime"/);
  await page.close();
});

test('a restarted station opens the competition that was selected', async () => {
  const dir = station.dir;
  assert.equal(await station.stop({ keepDir: true }), 0);
  station = await startStation({}, () => {}, dir);
  const results = await fetch(station.url + 'results');
  const body = await results.text();
  assert.match(body, /Setup Cup/, 'the results page shows the competition again');
});
