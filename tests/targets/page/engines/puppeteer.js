// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The calls that Chromium and Firefox share: both are driven by puppeteer-core, Chromium
// over the DevTools protocol and Firefox over WebDriver BiDi.
'use strict';
const fs = require('fs');
const path = require('path');
const {REPO, WAIT_MS} = require('../browser');

const puppeteer = require(path.join(REPO, '.tools', 'puppeteer', 'node_modules', 'puppeteer-core'));

async function element(page, selector) {
  const found = await page.$(selector);
  if (!found) throw new Error('no element ' + selector);
  return found;
}

// A driver over a puppeteer `page` not yet at any URL. The browser puts downloads into
// `downloads`, naming a file it is still writing with the ending `partial`.
function driver(page, downloads, partial) {
  const requests = [];
  const errors = [];
  page.on('request', r => requests.push(r.url()));
  page.on('pageerror', e => errors.push(String(e)));
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  return {
    evaluate: (fn, args) => page.evaluate(fn, ...args),
    async chooseFiles(selector, paths) { await (await element(page, selector)).uploadFile(...paths); },
    async type(selector, text, replace) {
      const field = await element(page, selector);
      if (replace) {
        // Firefox over BiDi does not select a field's text on a triple click.
        await field.click();
        await field.evaluate(e => e.select());
        await page.keyboard.press('Backspace');
      }
      await field.type(text);
    },
    press: key => page.keyboard.press(key),
    click: selector => page.click(selector),
    tap: selector => page.tap(selector),
    async download(selector) {
      await page.click(selector);
      return arrivingFile(downloads, name => name.endsWith(partial), WAIT_MS);
    },
    resize: (width, height) => page.setViewport({width, height}),
    async screenshot(file, width, height) {
      await page.setViewport({width, height});
      await page.screenshot({path: file, fullPage: true});
    },
    requests: () => requests.slice(),
    errors: () => errors.slice(),
    close: () => page.close(),
  };
}

// A launched puppeteer `browser` whose profile and downloads are under `profile`, removed
// when it closes.
const closing = (browser, profile) => async () => {
  try { await browser.close(); } finally { fs.rmSync(profile, {recursive: true, force: true}); }
};

// Waits until the one file that comes into `folder` is complete and gives {name, bytes},
// removing it. `partial` tells a file the browser is still writing.
async function arrivingFile(folder, partial, waitMs) {
  const until = Date.now() + waitMs;
  for (;;) {
    // The browser may still hold its partial file for a moment after the whole one appears.
    const names = fs.readdirSync(folder);
    const whole = names.filter(n => !partial(n));
    if (whole.length > 1) throw new Error('more than one download: ' + whole.join(', '));
    if (whole.length === 1 && whole.length === names.length) {
      const file = path.join(folder, whole[0]);
      const size = fs.statSync(file).size;
      await new Promise(r => setTimeout(r, 100));
      if (fs.readdirSync(folder).length === 1 && fs.statSync(file).size === size) {
        const bytes = fs.readFileSync(file);
        fs.rmSync(file);
        return {name: whole[0], bytes};
      }
    }
    if (Date.now() > until) throw new Error('nothing was downloaded');
    await new Promise(r => setTimeout(r, 50));
  }
}

module.exports = {puppeteer, driver, closing};
