// The officials' side: discards that ask first and can be undone, an audit trail of every kind of
// change, help behind every marker, rules and organisers typed in the rich-text editor without
// any outside call, and empty information pages that say what belongs there.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { createCompetition, weighIn } from './forms.mjs';
import { startBrowser, startStation } from './station.mjs';

let station;
let browser;
let file;

// A GET from another device on the venue network (source address 127.0.0.2); a browser on this
// machine always connects from 127.0.0.1, the station itself.
function deviceGet(path) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: station.port, path: '/' + path, localAddress: '127.0.0.2' },
      (res) => {
        let body = '';
        res.setEncoding('utf8');
        res.on('data', (d) => { body += d; });
        res.on('end', () => resolve(body));
      });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  station = await startStation({ USECKEDITOR: 1 });
  browser = await startBrowser();
  const page = await browser.context.newPage();
  file = await createCompetition(page, station.url, {
    name: 'Trail Cup',
    teams: [{ name: 'Hooked', tag: '11' }, { name: '<i>Sinkers</i>', tag: '22' }],
  });
  await weighIn(page, { team: 'Hooked(11)', species: 'Bass', fish: 2, weight: 3.2 });
  await weighIn(page, { team: 'Sinkers', species: 'Carp', fish: 1, weight: 5.5 });
  await page.close();
});

after(async () => {
  await browser?.close();
  await station?.stop();
});

// Clicks and answers the confirmation; returns its question.
async function answer(page, click, accept) {
  const question = new Promise((resolve) => page.once('dialog', async (d) => {
    resolve(d.message());
    if (accept) await d.accept(); else await d.dismiss();
  }));
  await click();
  return question;
}

function discardCell(page, team) {
  return page.locator('table.teamresulttable tr', { hasText: team }).locator('a.discardlink');
}

test('discards ask first, name the weigh-in and can be restored', async () => {
  const page = await browser.context.newPage();
  await page.goto(station.url + 'listdiscard');
  const link = discardCell(page, 'Hooked');
  assert.equal(await link.textContent(), 'Discard');

  const declined = await answer(page, () => link.click(), false);
  assert.match(declined, /^Discard #\d+, Hooked, Bass, 2 fish, 3\.2/);
  assert.equal(await discardCell(page, 'Hooked').textContent(), 'Discard', 'nothing changed');

  await answer(page, () => Promise.all([page.waitForNavigation(), discardCell(page, 'Hooked').click()]), true);
  assert.equal(await discardCell(page, 'Hooked').textContent(), 'Restore');
  assert.match(await page.locator('table.teamresulttable tr', { hasText: 'Hooked' }).innerText(), /YES/);

  const restore = await answer(page,
    () => Promise.all([page.waitForNavigation(), discardCell(page, 'Hooked').click()]), true);
  assert.match(restore, /^Restore #\d+, Hooked/);
  assert.equal(await discardCell(page, 'Hooked').textContent(), 'Discard');

  // The station's own Discard names the last weigh-in, even with another team selected.
  await page.goto(station.url + 'getweighstation');
  await page.selectOption('#scaleteam', { label: 'Hooked(11)' });
  const last = await answer(page, () => page.locator('#scalediscard').click(), false);
  assert.match(last, /Discard the last weigh-in\? <i>Sinkers<\/i>, Carp, 1 fish, 5\.5/);
  await page.close();
});

test('rules and organisers are typed in the editor, which calls no outside address', async () => {
  const page = await browser.context.newPage();
  const outside = [];
  page.on('request', (r) => { if (!r.url().startsWith(station.url) && !r.url().startsWith('data:')) outside.push(r.url()); });
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  await page.goto(`${station.url}changecomp?${encodeURIComponent(file)}|`);
  await page.waitForFunction(() => window.CKEDITOR && CKEDITOR.instances.comprulestext &&
    CKEDITOR.instances.comprulestext.status === 'ready' && CKEDITOR.instances.comporganisors?.status === 'ready');
  await page.evaluate(() => {
    CKEDITOR.instances.comprulestext.setData('<p>No nets</p>');
    CKEDITOR.instances.comporganisors.setData('<p>Vaal Bass Club</p>');
  });
  await Promise.all([page.waitForNavigation(), page.locator('input[type="submit"]').first().click()]);
  await page.waitForTimeout(1000);
  assert.deepEqual(outside, [], 'no request leaves the station');
  assert.deepEqual(consoleErrors, []);

  assert.match(await deviceGet('rules'), /No nets/);
  assert.match(await deviceGet('organisors'), /Vaal Bass Club/);
  await page.close();
});

test('the audit trail lists each kind of change with its device, escaped', async () => {
  const page = await browser.context.newPage();
  // A scoring rules change and a team change from the pages.
  await page.goto(`${station.url}comprules?${encodeURIComponent(file)}|`);
  await page.fill('#bagsize', '6');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  await page.goto(`${station.url}compteams?${encodeURIComponent(file)}|`);
  await page.locator('input[name="6~T_TAG"]').first().fill('12');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);

  await page.goto(station.url + 'audittrail');
  const rows = await page.locator('#audittrail tr').evaluateAll((list) =>
    list.slice(1).map((r) => [...r.cells].map((c) => c.textContent)));
  const kinds = new Set(rows.map((r) => r[2]));
  for (const kind of ['weigh-in', 'discard', 'restore', 'team', 'rules', 'competition']) {
    assert.ok(kinds.has(kind), `${kind} in ${JSON.stringify(rows)}`);
  }
  assert.ok(rows.every((r) => r[1] === '127.0.0.1'));
  assert.ok(rows.some((r) => r[2] === 'rules' && r[3] === 'rule bagsize: "5" -> "6"'), JSON.stringify(rows));
  assert.ok(rows.some((r) => r[2] === 'team' && /tag \d+.* -> .*tag 12/.test(r[3])));
  assert.ok(rows.some((r) => r[3].includes('<i>Sinkers</i>')), 'names are shown as typed');
  assert.equal(await page.locator('#audittrail i').count(), 0, 'and never as markup');
  assert.ok(existsSync(join(station.dir, 'competitions', file.split('/').pop().replace('.FDB', '.audit.log'))));
  // Only the station reads it.
  assert.doesNotMatch(await deviceGet('audittrail'), /id="audittrail"/);
  await page.close();
});

test('every help marker answers with a titled text', async () => {
  const page = await browser.context.newPage();
  const pages = ['selectcomp', `changecomp?${encodeURIComponent(file)}|`,
    `compteams?${encodeURIComponent(file)}|`, 'getweighstation', 'listdiscard'];
  let markers = 0;
  for (const name of pages) {
    await page.goto(station.url + name);
    for (const id of await page.locator('.help').evaluateAll((l) => l.map((e) => e.id))) {
      await page.waitForFunction(() => !document.getElementById('helpdialog')?.open);
      await page.locator(`[id="${id}"]`).click();
      await page.waitForFunction(() => document.getElementById('helpdialog')?.open);
      const title = (await page.locator('#helptitle').textContent()).trim();
      const text = await page.locator('#helptext').innerText();
      assert.ok(title && title !== '?' && title !== id, `${name} ${id}: title ${title}`);
      assert.ok(text.length > 60 && !/Sorry no help/.test(text), `${name} ${id}: ${text}`);
      await page.locator('#helpexit').click();
      markers += 1;
    }
  }
  assert.ok(markers >= 14, `${markers} markers`);

  // A device gets the no-help answer for an unknown topic and leaves no file behind.
  assert.match(await deviceGet('gethelp?nosuchtopic'), /Sorry no help/);
  assert.equal(existsSync(join(station.dir, 'help', 'nosuchtopic.txt')), false);
  // The translation editor is in the station's menu.
  await page.goto(station.url + 'home');
  assert.equal(await page.locator('.dropdown-content a[href="editlang"]').count(), 1);
  await page.close();
});

test('empty information pages say what goes there; the station gets the editor link', async () => {
  const page = await browser.context.newPage();
  for (const name of ['announcements', 'sponsors']) {
    const seen = await deviceGet(name);
    assert.match(seen, /class="emptynote"><tl>No (announcements|sponsors)|class="emptynote">No (announcements|sponsors)/);
    assert.doesNotMatch(seen, /editlink/);
    await page.goto(station.url + name);
    assert.match(await page.locator('.emptynote').innerText(), /No (announcements|sponsors)/);
    await Promise.all([page.waitForNavigation(), page.locator('a.editlink').click()]);
    assert.match(page.url(), /changecomp\?/);
  }
  assert.match(await deviceGet('listvideos'), /No videos yet/);
  await page.close();
});
