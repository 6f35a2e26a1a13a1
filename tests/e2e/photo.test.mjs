// A catch photo taken with the camera turned a quarter (EXIF orientation 6) is stored with the
// weigh-in and shown upright on the scale screen, without the camera's metadata; the weighed
// list shows it, and discarding the weigh-in hides it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

const updateTimeoutMs = 20000;
const work = mkdtempSync(join(tmpdir(), 'ws-photo-'));

let station;
let browser;

before(async () => {
  station = await startStation({ PRINTER: 'e2e-absent-printer' });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await station?.stop();
  rmSync(work, { recursive: true, force: true });
});

// A 40 x 20 JPEG, red left half and blue right half, as the camera stored it; exiftool then
// writes the turn and a GPS position into its EXIF block, as a phone would.
async function rotatedPhoto(page) {
  const data = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 40;
    canvas.height = 20;
    const g = canvas.getContext('2d');
    g.fillStyle = '#ff0000';
    g.fillRect(0, 0, 20, 20);
    g.fillStyle = '#0000ff';
    g.fillRect(20, 0, 20, 20);
    return canvas.toDataURL('image/jpeg', 0.95).split(',')[1];
  });
  const file = join(work, 'catch.jpg');
  writeFileSync(file, Buffer.from(data, 'base64'));
  execFileSync('exiftool', ['-q', '-overwrite_original', '-n', '-Orientation=6',
    '-GPSLatitude=26.2', '-GPSLatitudeRef=S', '-GPSLongitude=28.0', '-GPSLongitudeRef=E', file]);
  const tags = execFileSync('exiftool', ['-s3', '-n', '-Orientation', '-GPSLatitude', file]).toString();
  assert.match(tags, /^6\n-?26\.2/, 'the fixture carries its turn and position');
  return file;
}

// Size and colour at the top and bottom middle of a loaded image, read through a canvas.
function shownImage(page, selector) {
  return page.evaluate((s) => {
    const img = document.querySelector(s);
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const at = (y) => Array.from(g.getImageData(Math.floor(img.naturalWidth / 2), y, 1, 1).data);
    return { width: img.naturalWidth, height: img.naturalHeight, top: at(2),
      bottom: at(img.naturalHeight - 3) };
  }, selector);
}

function loaded(page, selector) {
  return page.waitForFunction((s) => {
    const img = document.querySelector(s);
    return img && img.complete && img.naturalWidth > 0;
  }, selector, { timeout: updateTimeoutMs });
}

test('a rotated catch photo is stored upright, shown on the scale screen and hidden with a discard', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await createCompetition(page, station.url);
  const photo = await rotatedPhoto(page);

  const input = page.locator('#catchphoto');
  assert.equal(await input.getAttribute('accept'), 'image/*');
  assert.equal(await input.getAttribute('capture'), 'environment');
  assert.match(await page.locator('.photonote').innerText(), /slave/);

  const scale = await browser.context.newPage();
  await scale.goto(station.url + 'showscalepage');

  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  await page.selectOption('#scalespecies', { label: 'Bass' });
  await page.fill('#scalefish', '1');
  await page.fill('#scaleweight', '2.5');
  await page.setInputFiles('#catchphoto', photo);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  assert.match(await page.locator('#storedbanner').innerText(), /Hooked/);
  await loaded(page, '#storedbanner img');
  assert.deepEqual(await page.evaluate(() => {
    const img = document.querySelector('#storedbanner img');
    return [img.naturalWidth, img.naturalHeight];
  }), [20, 40], 'the thumbnail decodes, upright');

  // Stored 40 x 20 with orientation 6: upright it is 20 x 40, the red half on top.
  await loaded(scale, '#onthescale img.catchphoto');
  const shown = await shownImage(scale, '#onthescale img.catchphoto');
  assert.equal(shown.width, 20);
  assert.equal(shown.height, 40);
  assert.ok(shown.top[0] > 200 && shown.top[2] < 80, `top is red: ${shown.top}`);
  assert.ok(shown.bottom[2] > 200 && shown.bottom[0] < 80, `bottom is blue: ${shown.bottom}`);

  // What leaves the station carries no EXIF block, so no position.
  const src = await scale.locator('#onthescale img.catchphoto').getAttribute('src');
  const served = Buffer.from(await (await fetch(station.url + src)).arrayBuffer());
  assert.equal(served.subarray(0, 2).toString('hex'), 'ffd8');
  assert.equal(served.indexOf('Exif'), -1);

  const weighed = await browser.context.newPage();
  await weighed.goto(station.url + 'weighed');
  await loaded(weighed, '#catchphotos figure img');
  assert.match(await weighed.locator('#catchphotos figcaption').innerText(), /Hooked/);

  // Discarding the weigh-in hides its photo.
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForNavigation(), page.locator('#scalediscard').click()]);
  assert.equal((await fetch(station.url + src)).status, 404);
  assert.deepEqual(errors, []);
});

// Over the weight limit the weigh master confirms on a page of its own; the photo chosen with the
// catch still arrives with the stored weigh-in.
test('a photo sent with a weigh-in that needs confirming is stored with it', async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(station.url + 'getweighstation');
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  await page.selectOption('#scalespecies', { label: 'Bass' });
  await page.fill('#scalefish', '1');
  await page.fill('#scaleweight', '40');
  await page.setInputFiles('#catchphoto', join(work, 'catch.jpg'));
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  assert.match(await page.locator('#confirmweighin').innerText(), /Weight per fish 40/);
  assert.match(await page.locator('#confirmphoto').innerText(), /photo is stored with the weigh-in/);

  await Promise.all([page.waitForNavigation(), page.locator('#confirmstore').click()]);
  assert.match(await page.locator('#storedweight').innerText(), /40/);
  await loaded(page, '#storedbanner img');
  assert.deepEqual(await page.evaluate(() => {
    const img = document.querySelector('#storedbanner img');
    return [img.naturalWidth, img.naturalHeight];
  }), [20, 40]);
  assert.deepEqual(errors, []);
});
