// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The page in a browser for the page's tests, through one set of calls that every engine
// offers. engines/ holds what differs between the engines: how to start one, and how it
// clicks, types, chooses files and reads back a download, the page's requests and its errors.
//
//   const page = await openPage('firefox', 'build/tierfix.html');
//   await page.type('#command', 'ROVAKE00.GAM 69', {replace: true});
//   await page.press('Enter');
//   await page.waitFor(() => document.querySelector('[role=status]').textContent === 'Exit status 0');
//   await page.close();
//
// openBrowser(engine) keeps one browser for many pages (browser.openPage(file)), which
// saves starting one for each; each page is then closed on its own, and the browser last.
//
// Elements are named by CSS selectors; keys by their KeyboardEvent.key names ('Enter',
// 'Shift', 'x'). Functions given to evaluate and waitFor run in the page and must be
// self-contained; their arguments and results are JSON values.
'use strict';
const fs = require('fs');
const path = require('path');

const REPO = path.resolve(__dirname, '..', '..', '..');
const ENGINES = ['chromium', 'firefox', 'webkit'];
// How long any wait for a condition may last: the limit of every runner, in seconds in
// tests/harness/wait_limit.txt (TIERFIX_WAIT_LIMIT, when set, stands in for it).
const WAIT_MS = 1000 * Number(process.env.TIERFIX_WAIT_LIMIT ||
  fs.readFileSync(path.join(REPO, 'tests', 'harness', 'wait_limit.txt'), 'utf8').split('\n').find(l => l && !l.startsWith('#')));
const POLL_MS = 25;

// Waits until `fn()` (here, in Node) gives a true value, and gives it; after WAIT_MS, gives
// its last answer.
async function waitUntil(fn) {
  const until = Date.now() + WAIT_MS;
  for (;;) {
    const value = await fn();
    if (value || Date.now() > until) return value;
    await new Promise(r => setTimeout(r, POLL_MS));
  }
}

// The phones an engine may emulate, by name: the viewport, touch and user agent of the
// device (puppeteer's list of known devices holds them for Chromium).
const PHONES = ['iPhone SE', 'iPhone 13', 'Pixel 5', 'iPhone 14 Pro Max'];

class Page {
  constructor(engine, url, driver) {
    this.engine = engine;
    this.url = url;
    this.driver = driver;
  }

  // What this engine can do beyond the calls every engine has: {phone, touch, dropPaths,
  // leavePrompt, noScript, media}.
  get can() { return canOf(this.engine); }

  evaluate(fn, ...args) { return this.driver.evaluate(fn, args); }

  // Chooses the files at `paths` (on this machine) in the file input at `selector`.
  chooseFiles(selector, paths) { return this.driver.chooseFiles(selector, paths.map(p => path.resolve(p))); }

  // Types `text` key by key into the element; `replace` first empties it.
  type(selector, text, {replace = false} = {}) { return this.driver.type(selector, text, replace); }

  // Presses and releases one key where the focus is.
  press(key) { return this.driver.press(key); }

  click(selector) { return this.driver.click(selector); }

  // A touch on the element: only where `can.touch`.
  tap(selector) {
    if (!this.can.touch) throw new Error(`${this.engine} cannot tap`);
    return this.driver.tap(selector);
  }

  // Drops the files and folders at `paths` (on this machine) on the page, as from a file
  // manager: only where `can.dropPaths`.
  dropPaths(paths) {
    if (!this.can.dropPaths) throw new Error(`${this.engine} cannot drop files from the disk`);
    return this.driver.dropPaths(paths.map(p => path.resolve(p)));
  }

  // Reloads the page as a user would and tells whether the browser asked first (the question
  // is answered "stay": the page stays as it was): only where `can.leavePrompt`.
  leaveAsks() {
    if (!this.can.leavePrompt) throw new Error(`${this.engine} shows no leave-page prompt here`);
    return this.driver.leaveAsks();
  }

  // Sets a CSS media feature as the user's settings would ('prefers-reduced-motion' to
  // 'reduce'): only where `can.media`.
  emulateMedia(name, value) {
    if (!this.can.media) throw new Error(`${this.engine} cannot set media features`);
    return this.driver.emulateMedia(name, value);
  }

  // Picks the option of value `value` in a <select>, as a user's choice does: the value
  // changes, then input and change are sent.
  select(selector, value) {
    return this.evaluate((selector, value) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element ' + selector);
      element.value = value;
      element.dispatchEvent(new Event('input', {bubbles: true}));
      element.dispatchEvent(new Event('change', {bubbles: true}));
    }, selector, value);
  }

  // Waits until `fn(...args)` in the page gives a true value, and gives that value.
  async waitFor(fn, ...args) {
    const until = Date.now() + WAIT_MS;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > until) throw new Error(`waited ${WAIT_MS} ms for ${fn.toString()} ${JSON.stringify(args)}`);
      await new Promise(r => setTimeout(r, POLL_MS));
    }
  }

  // Clicks the download link at `selector` and gives what the user gets: {name, bytes}.
  async download(selector) {
    const got = await this.driver.download(selector);
    return {name: got.name, bytes: Buffer.from(got.bytes)};
  }

  // Sets the window's inner size to width x height CSS px.
  resize(width, height) { return this.driver.resize(width, height); }

  // A PNG picture of the page, after the window's inner size is set to width x height.
  screenshot(file, {width = 860, height = 600} = {}) { return this.driver.screenshot(path.resolve(file), width, height); }

  // The URLs the page asked for since it opened, apart from the page itself and the data:
  // and blob: URLs it makes from its own bytes.
  async requests() {
    return (await this.driver.requests()).filter(u => u !== this.url && !u.startsWith('data:') && !u.startsWith('blob:'));
  }

  // The errors the page's scripts raised or logged since it opened.
  errors() { return this.driver.errors(); }

  close() { return this.driver.close(); }
}

function engineModule(engine) {
  if (!ENGINES.includes(engine)) throw new Error(`no engine ${engine}: one of ${ENGINES.join(', ')}`);
  return require(`./engines/${engine}`);
}

// What `engine` can do beyond the calls every engine has: {phone: it emulates PHONES,
// touch: tap works, dropPaths: it drops files and folders from the disk, leavePrompt: it
// shows a page's question before a reload, noScript: it opens a page with JavaScript off,
// media: it sets CSS media features, onePage: a browser holds one page at a time (WebKit's
// driver one session)}.
const canOf = engine => engineModule(engine).can;

// A browser of `engine` started with an empty profile, for pages opened one after another.
async function openBrowser(engine) {
  const launched = await engineModule(engine).launch();
  return {
    engine,
    // Opens `pageFile` (a file, or an http: URL) in a new page (tab or window); `phone` names
    // a device of PHONES to emulate, where the engine can (`can.phone`); `noScript` opens it
    // with JavaScript turned off (`can.noScript`).
    async openPage(pageFile, {phone = null, noScript = false} = {}) {
      if (phone && !PHONES.includes(phone)) throw new Error(`no phone ${phone}: one of ${PHONES.join(', ')}`);
      if (phone && !canOf(engine).phone) throw new Error(`${engine} cannot emulate a phone`);
      if (noScript && !canOf(engine).noScript) throw new Error(`${engine} cannot turn JavaScript off`);
      const url = /^https?:/.test(pageFile) ? pageFile : 'file://' + path.resolve(pageFile);
      return new Page(engine, url, await launched.openPage(url, {phone, noScript}));
    },
    close: () => launched.close(),
    // How many times the engine's page process has crashed so far, where the engine says.
    crashes: () => (launched.crashes ? launched.crashes() : 0),
  };
}

// Opens `pageFile` in a browser of its own; closing the page closes the browser.
async function openPage(engine, pageFile, options = {}) {
  const browser = await openBrowser(engine);
  let page;
  try {
    page = await browser.openPage(pageFile, options);
  } catch (e) {
    await browser.close();
    throw e;
  }
  const closePage = page.close.bind(page);
  page.close = async () => { try { await closePage(); } finally { await browser.close(); } };
  return page;
}

module.exports = {openPage, openBrowser, canOf, waitUntil, ENGINES, PHONES, REPO, WAIT_MS};
