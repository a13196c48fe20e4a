// Headless Chromium with the page, for the page's tests: how to start it, and what the
// page asked of the network.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const REPO = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(REPO, '.tools', 'puppeteer', 'node_modules', 'puppeteer-core'));

function chromiumPath() {
  if (process.env.TIERFIX_CHROMIUM) return process.env.TIERFIX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH (or set TIERFIX_CHROMIUM)');
}

// Opens `page` (a file path) in a new headless Chromium with an empty profile. Every request
// the page makes is kept in `requests`, apart from the page itself and the data: and blob:
// URLs it makes from its own bytes.
async function openPage(pageFile) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromiumPath(), ignoreDefaultArgs: true, args, pipe: true});
  const page = await browser.newPage();
  const url = 'file://' + path.resolve(pageFile);
  const requests = [];
  const errors = [];
  page.on('request', r => {
    const u = r.url();
    if (u !== url && !u.startsWith('data:') && !u.startsWith('blob:')) requests.push(u);
  });
  page.on('pageerror', e => errors.push(String(e)));
  page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url, {waitUntil: 'load'});
  return {
    browser, page, requests, errors, profile,
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

module.exports = {openPage, REPO};
