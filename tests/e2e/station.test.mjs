import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startBrowser, startStation } from './station.mjs';

let station;
let browser;

before(async () => {
  station = await startStation({}, (dir) => {
    mkdirSync(join(dir, 'lang'), { recursive: true });
    writeFileSync(join(dir, 'lang', 'AFRIKAANS.lang'), 'Competitions=Kompetisies\r\nGeneral=Algemeen\r\n');
    writeFileSync(join(dir, 'lang', 'ENGLISH_ZA.lang'), 'Competitions=\r\n');
  });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  const code = await station?.stop();
  assert.equal(code, 0, 'the station stops cleanly on SIGTERM');
});

test('a browser gets a framed page and the static files it links', async () => {
  const page = await browser.context.newPage();
  const failed = [];
  page.on('requestfailed', (r) => failed.push(r.url()));
  const response = await page.goto(station.url + 'home');
  assert.equal(response.status(), 200);
  const html = await page.content();
  assert.match(html, /<html/i);
  const css = await page.request.get(station.url + 'html/weighstation.css');
  assert.equal(css.status(), 200);
  assert.match(css.headers()['content-type'], /text\/css/);
  const jquery = await page.evaluate(() => typeof window.jQuery);
  assert.equal(jquery, 'function', 'jQuery from the html directory is loaded');
  assert.deepEqual(failed, []);
});

test('a path that climbs above the station directory is not served', async () => {
  for (const path of ['html/..%2F..%2F..%2F..%2F..%2Fetc%2Ffonts%2Ffonts.conf',
    '%2E%2E/%2E%2E/%2E%2E/%2E%2E/%2E%2E/etc/fonts/fonts.conf']) {
    const response = await fetch(station.url + path);
    assert.equal(response.status, 404, path);
    assert.doesNotMatch(await response.text(), /fontconfig/, path);
  }
});

test('the menu, the language selector and the clock work in the browser', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'home');
  assert.equal(await page.locator('.dropdown-content a[href="selectcomp"]').count(), 1,
    'the station itself gets the Manage menu');
  assert.match(await page.locator('#language option[selected]').textContent(), /English \(South Africa\)/);

  const first = await page.locator('#currenttime').textContent();
  await page.waitForFunction((before) => document.querySelector('#currenttime').textContent !== before,
    first, { timeout: 5000 });

  await Promise.all([page.waitForEvent('load'), page.selectOption('#language', 'AFRIKAANS')]);
  assert.match(await page.locator('.dropdown-content').textContent(), /Kompetisies/);
  assert.match(await page.locator('#language option[selected]').textContent(), /Afrikaans/);
  await page.close();
});

test('a crashed station\'s lock file whose process id another program now has does not stop a start', async () => {
  // This test process is alive and is no weigh station.
  const second = await startStation({}, (dir) => writeFileSync(join(dir, 'kfs.act'), `${process.pid}\n`));
  try {
    const response = await fetch(second.url + 'home');
    assert.equal(response.status, 200);
  } finally {
    assert.equal(await second.stop(), 0);
  }
});
