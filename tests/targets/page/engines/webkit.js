// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// WebKitGTK's MiniBrowser under a private Xvfb (it has no headless mode), driven by
// WebKitWebDriver over plain W3C WebDriver: a few HTTP requests with Node's fetch.
//
// Classic WebDriver sends no events from the page, so what Chromium and Firefox report as
// events is read from the page itself, through hooks set up once it has loaded:
// - a download is the blob its link names: the click on a link with a download attribute is
//   caught (MiniBrowser would otherwise ask where to save) and the blob's bytes read in the
//   page, under the name the link gives;
// - requests are the page's Resource Timing entries (everything it fetched by URL: scripts,
//   styles, images, fetch and XMLHttpRequest; not WebSocket connections);
// - errors are those raised or passed to console.error after the page loaded: an error while
//   it loads is not seen here, and WebKit hides a raised error's text from a file:// page
//   (it reads "Script error.").
// No phone and no tap: WebKitGTK's driver emulates no device, and its touch actions
// arrive as mouse events. A screenshot holds only the window, not the whole page.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');

const DRIVER = process.env.TIERFIX_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const BROWSER = process.env.TIERFIX_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const STOP_MS = 5000;
const START_ATTEMPTS = 3;
// WebDriver's codes for the keys that are not characters.
const KEYS = {Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A', Escape: '\uE00C',
  Backspace: '\uE003', Tab: '\uE004', Delete: '\uE017', ' ': ' ',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015'};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => { const {port} = server.address(); server.close(() => resolve(port)); });
  });
}

// Starts Xvfb on the first free display and gives [process, ":N"].
function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    {stdio: ['ignore', 'ignore', 'inherit', 'pipe']});
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.on('error', reject);
    xvfb.on('exit', code => reject(new Error(`Xvfb ended (${code})`)));
    xvfb.stdio[3].on('data', chunk => {
      text += chunk;
      if (text.includes('\n')) resolve([xvfb, ':' + text.trim()]);
    });
  });
}

// Ends a process we started and waits for it, so that none outlives the test.
async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise(resolve => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), STOP_MS);
  await ended;
  clearTimeout(timer);
}

// Set up in the page once it has loaded; see the top of this file.
function installHooks() {
  window.__tierfix = {errors: [], blobs: new Map(), downloads: []};
  const hooks = window.__tierfix;
  const makeUrl = URL.createObjectURL;
  URL.createObjectURL = object => { const url = makeUrl(object); hooks.blobs.set(url, object); return url; };
  const caught = link => hooks.downloads.push({name: link.download, blob: hooks.blobs.get(link.href) || null, href: link.href});
  window.addEventListener('click', e => {
    const link = e.target.closest && e.target.closest('a[download]');
    if (link) { e.preventDefault(); caught(link); }
  }, true);
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.hasAttribute('download') && !this.isConnected) caught(this); else click.call(this);
  };
  window.addEventListener('error', e => hooks.errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', e => hooks.errors.push(String(e.reason)));
  const logError = console.error;
  console.error = (...args) => { hooks.errors.push(args.map(String).join(' ')); logError.apply(console, args); };
}

async function launch() {
  const [xvfb, display] = await startXvfb();
  let webDriver = null;
  const close = async () => {
    if (webDriver) await stop(webDriver);
    await stop(xvfb);
  };
  // On a loaded machine a new MiniBrowser now and then cannot open the display (GTK says
  // "cannot open display"): the driver then waits for it for good. That session is given up
  // and the driver started again, up to START_ATTEMPTS times for one page.
  let browserFailed = null;
  // MiniBrowser says so on its standard error (the driver's) when its web process crashes.
  let crashes = 0;
  let base = null;
  const call = async (method, where, body, signal) => {
    const answer = await fetch(base + where, {method, headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body), signal});
    const {value} = await answer.json();
    if (!answer.ok) throw new Error(`WebDriver ${method} ${where}: ${value.error}: ${value.message}`);
    return value;
  };
  const startDriver = async () => {
    const port = await freePort();
    webDriver = spawn(DRIVER, [`--port=${port}`], {env: {...process.env, DISPLAY: display}, stdio: ['ignore', 'ignore', 'pipe']});
    webDriver.stderr.on('data', chunk => {
      process.stderr.write(chunk);
      if (browserFailed && String(chunk).includes('cannot open display')) browserFailed();
      if (String(chunk).includes('WebProcess CRASHED')) crashes++;
    });
    base = `http://127.0.0.1:${port}`;
    const until = Date.now() + require('../browser').WAIT_MS;
    for (;;) {
      try { if ((await call('GET', '/status')).ready) break; } catch (e) { if (Date.now() > until) throw e; }
      if (Date.now() > until) throw new Error('WebKitWebDriver did not start');
      await new Promise(r => setTimeout(r, 100));
    }
  };
  const openPage = async url => {
    for (let attempt = 1; ; attempt++) {
      const given = new AbortController();
      browserFailed = () => given.abort(new Error('MiniBrowser could not open the display'));
      try {
        return await openSession(call, url, given.signal);
      } catch (e) {
        if (!given.signal.aborted || attempt === START_ATTEMPTS) throw e;
        await stop(webDriver);
        await startDriver();
      } finally {
        browserFailed = null;
      }
    }
  };
  try {
    await startDriver();
    // Each page is a session of its own: a new MiniBrowser with an empty profile.
    return {openPage, close, crashes: () => crashes};
  } catch (e) {
    await close();
    throw e;
  }
}

async function openSession(call, url, signal) {
  const {sessionId} = await call('POST', '/session', {capabilities: {alwaysMatch: {
    'webkitgtk:browserOptions': {binary: BROWSER, args: ['--automation']}}}}, signal);
  const session = (method, where, body) => call(method, `/session/${sessionId}${where}`, body);
  const evaluate = async (fn, args) => {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()}).apply(null, ${JSON.stringify(args)}))
        .then(v => done({value: v === undefined ? null : v}), e => done({error: String(e && e.stack || e)}));`;
    const got = await session('POST', '/execute/async', {script, args: []});
    if (got.error !== undefined) throw new Error('in the page: ' + got.error);
    return got.value;
  };
  const element = async selector => (await session('POST', '/element', {using: 'css selector', value: selector}))[ELEMENT];
  const press = async key => {
    const value = KEYS[key] || key;
    await session('POST', '/actions', {actions: [{type: 'key', id: 'keyboard',
      actions: [{type: 'keyDown', value}, {type: 'keyUp', value}]}]});
    await session('DELETE', '/actions');
  };
  const click = async selector => { await session('POST', `/element/${await element(selector)}/click`, {}); };
  try {
    // Longer than any wait in the page (WAIT_MS), so that the page's own limit is met first.
    await session('POST', '/timeouts', {script: 2 * require('../browser').WAIT_MS});
    await session('POST', '/url', {url});
    await evaluate(installHooks, []);
  } catch (e) {
    await session('DELETE', '');
    throw e;
  }
  return {
    evaluate, press, click,
    async chooseFiles(selector, paths) { await session('POST', `/element/${await element(selector)}/value`, {text: paths.join('\n')}); },
    async type(selector, text, replace) {
      const field = await element(selector);
      if (replace) {
        // Element Clear would leave the field without the focus that the next key needs.
        await session('POST', `/element/${field}/click`, {});
        await evaluate(s => document.querySelector(s).select(), [selector]);
        await press('Backspace');
      }
      if (text) await session('POST', `/element/${field}/value`, {text});  // it refuses no text
    },
    async download(selector) {
      await click(selector);
      const got = await evaluate(async () => {
        const {name, blob, href} = window.__tierfix.downloads.shift() || {};
        if (name === undefined) return null;
        if (!blob) throw new Error('the link names no blob of the page: ' + href);
        return {name, bytes: Array.from(new Uint8Array(await blob.arrayBuffer()))};
      }, []);
      if (!got) throw new Error('nothing was downloaded');
      return got;
    },
    async resize(width, height) {
      const [dx, dy] = await evaluate(() => [outerWidth - innerWidth, outerHeight - innerHeight], []);
      await session('POST', '/window/rect', {width: width + dx, height: height + dy});
    },
    async screenshot(file, width, height) {
      await this.resize(width, height);
      fs.writeFileSync(file, Buffer.from(await session('GET', '/screenshot'), 'base64'));
    },
    requests: () => evaluate(() => performance.getEntriesByType('resource').map(e => e.name), []),
    errors: () => evaluate(() => window.__tierfix.errors.slice(), []),
    close: () => session('DELETE', ''),
  };
}

module.exports = {launch, can: {phone: false, touch: false, dropPaths: false, leavePrompt: false, noScript: false, media: false, onePage: true}};
