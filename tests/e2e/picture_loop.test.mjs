// The picture loop on a venue screen: with no pictures the station itself is told which folder
// to put them in (another device is not shown the station's folders); with a picture there, the
// loop fills the whole 1920×1080 screen and the picture keeps its shape. WS_SCREENSHOTS keeps
// the pictures of the pages.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { screenshot } from './forms.mjs';
import { startBrowser, startDeviceRelay, startStation } from './station.mjs';

const shots = process.env.WS_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'ws-picture-loop-shots-'));

let station;
let browser;
let device; // another device on the venue network

before(async () => {
  station = await startStation();
  browser = await startBrowser();
  device = await startDeviceRelay(station.port, '127.0.0.2');
});

after(async () => {
  device?.close();
  await browser?.close();
  await station?.stop();
});

async function screen(url, width = 1920, height = 1080) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height });
  await page.goto(url);
  return page;
}

test('only the station is told where the pictures go, then the loop fills the screen', async () => {
  const folder = join(station.dir, 'pictures') + '/';
  const own = await screen(station.url + 'pictures');
  assert.equal((await own.locator('#picturefolder code').innerText()).trim(), folder);
  await screenshot(own, shots, 'picture-loop-empty.png', '#picturefolder');

  const other = await screen(device.url + 'pictures');
  assert.equal(await other.locator('#picturefolder').count(), 0);
  assert.ok(!(await other.content()).includes(station.dir), 'no folder of the station on a device');
  await other.close();

  // A 4:3 picture: the page it is taken of does not matter.
  const source = await screen(station.url + 'currenttime', 800, 600);
  mkdirSync(join(folder, 'day1'), { recursive: true });
  writeFileSync(join(folder, 'day1', 'clock.png'), await source.screenshot());
  await source.close();

  await own.goto(station.url + 'pictures?kiosk=1');
  await own.waitForFunction(() => document.querySelector('#pictureimage')?.naturalWidth > 0);
  assert.equal(await own.locator('#picturefolder').count(), 0);
  const seen = await own.evaluate(() => {
    const image = document.querySelector('#pictureimage');
    const box = image.getBoundingClientRect();
    return { box: [box.left, box.top, box.width, box.height], fit: getComputedStyle(image).objectFit,
      shape: image.naturalWidth / image.naturalHeight, view: [window.innerWidth, window.innerHeight] };
  });
  assert.deepEqual(seen.box, [0, 0, ...seen.view], 'the picture\'s box is the whole screen');
  assert.equal(seen.fit, 'contain', 'the picture keeps its shape inside it');
  assert.ok(Math.abs(seen.shape - 4 / 3) < 0.01, `the picture is ${seen.shape}`);
  await screenshot(own, shots, 'picture-loop.png', '#pictureimage');
  await own.close();
});
