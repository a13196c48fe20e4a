// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Headless Chromium through puppeteer-core: downloads really land in a folder, and a phone
// is emulated through the DevTools protocol.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {puppeteer, driver, closing} = require('./puppeteer');

function executable() {
  if (process.env.TIERFIX_CHROMIUM) return process.env.TIERFIX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium not found on PATH (or set TIERFIX_CHROMIUM)');
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-chromium-'));
  const downloads = path.join(profile, 'downloads');
  fs.mkdirSync(downloads);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${path.join(profile, 'user')}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: executable(), ignoreDefaultArgs: true, args, pipe: true});
  const close = closing(browser, profile);
  try {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  } catch (e) {
    await close();
    throw e;
  }
  return {
    async openPage(url, {phone, noScript}) {
      const page = await browser.newPage();
      const d = driver(page, downloads, '.crdownload');
      if (phone) await page.emulate(puppeteer.KnownDevices[phone]);
      if (noScript) await page.setJavaScriptEnabled(false);
      d.emulateMedia = (name, value) => page.emulateMediaFeatures([{name, value}]);
      // A drag from outside the browser, through the DevTools protocol, in the page's middle.
      d.dropPaths = async paths => {
        const session = await page.createCDPSession();
        const [x, y] = await page.evaluate(() => [innerWidth / 2, innerHeight / 2]);
        const data = {items: [], files: paths, dragOperationsMask: 1};
        for (const type of ['dragEnter', 'dragOver', 'drop']) await session.send('Input.dispatchDragEvent', {type, x, y, data});
        await session.detach();
      };
      // A reload; the leave-page question, if the page asks one, is answered "stay". Once
      // answered, the reload never ends: its promise is left to time out.
      d.leaveAsks = () => new Promise((resolve, reject) => {
        const asked = dialog => {
          if (dialog.type() !== 'beforeunload') return;
          page.off('dialog', asked);
          dialog.dismiss().then(() => resolve(true), reject);
        };
        page.on('dialog', asked);
        page.reload({waitUntil: 'load'}).then(() => { page.off('dialog', asked); resolve(false); }, () => {});
      });
      await page.goto(url, {waitUntil: 'load'});
      return d;
    },
    close,
  };
}

module.exports = {launch, executable, can: {phone: true, touch: true, dropPaths: true, leavePrompt: true, noScript: true, media: true}};
