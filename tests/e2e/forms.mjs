// Form steps an official takes in the station's pages, and the checks of what a page shows,
// shared by the browser tests.
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';

// A screenshot smaller than this shows nothing.
const minScreenshotBytes = 10000;

// Creates a competition on the station with species and teams and selects it. teams: list of
// { name, tag, category }; species: list of [name, points].
export async function createCompetition(page, url, {
  name = 'Weigh Cup', species = [['Bass', '1'], ['Carp', '2']],
  teams = [{ name: 'Hooked', tag: '11' }, { name: 'Sinkers', tag: '22' }], categories = '',
} = {}) {
  await page.goto(url + 'newcomp');
  await page.fill('#compname', name);
  await page.fill('#compprovince', 'Gauteng');
  await page.fill('#compvenue', 'Vaal Dam');
  if (categories) await page.fill('#compcategories', categories);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Create' }).click()]);
  for (let i = 0; i < species.length; i++) {
    if (i > 0) await page.locator('button.add').last().click();
    await page.locator('input[name="1~S_NAME"]').nth(i).fill(species[i][0]);
    await page.locator('input[name="2~S_POINTS"]').nth(i).fill(species[i][1]);
  }
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Teams' }).first().click()]);
  for (let i = 0; i < teams.length; i++) {
    if (i > 0) await page.locator('button.add').last().click();
    await page.locator('input[name="3~TEAM"]').nth(i).fill(teams[i].name);
    await page.locator('input[name="6~T_TAG"]').nth(i).fill(teams[i].tag);
    if (teams[i].category) {
      const field = page.locator('[name="4~T_CATEGORY"]').nth(i);
      if (await field.evaluate((e) => e.tagName) === 'SELECT') await field.selectOption(teams[i].category);
      else await field.fill(teams[i].category);
    }
  }
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  const file = await page.locator('#compfile').inputValue();
  await page.goto(url + 'selectcomp');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Select' }).first().click()]);
  return file;
}

// Saves a screenshot of the page as dir/name and checks that it shows something and that the
// selector's element is visible; the file's path.
export async function screenshot(page, dir, name, selector, { fullPage = false } = {}) {
  const file = join(dir, name);
  await page.screenshot({ path: file, fullPage });
  assert.ok(statSync(file).size > minScreenshotBytes, `${file} is too small to show anything`);
  assert.ok(await page.locator(selector).first().isVisible(), `${selector} not visible in ${name}`);
  return file;
}

// Weighs in one catch on the weigh station page; team is the option's label (name and tag), or
// a part of it.
export async function weighIn(page, { team, species, fish, weight }) {
  if (team) {
    const value = await page.locator('#scaleteam option').evaluateAll(
      (options, wanted) => (options.find((o) => o.textContent === wanted) ||
        options.find((o) => o.textContent.includes(wanted)))?.value, team);
    assert.ok(value, `no team ${team}`);
    await page.selectOption('#scaleteam', value);
  }
  await page.selectOption('#scalespecies', { label: species });
  await page.fill('#scalefish', String(fish));
  await page.fill('#scaleweight', String(weight));
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Submit' }).click()]);
  assert.match(page.url(), /getweighstation$/, 'a reload does not post the weigh-in again');
}

// Opens "Send Results to Master" and waits for the dialog the page shows when the send has
// finished; its message, or 'no dialog' when none came within timeoutMs.
export async function sendToMaster(page, url, timeoutMs = 30000) {
  const done = new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      const message = dialog.message();
      await dialog.accept();
      resolve(message);
    });
  });
  await page.goto(url + 'uploadresults');
  return Promise.race([done, new Promise((r) => setTimeout(() => r('no dialog'), timeoutMs))]);
}
