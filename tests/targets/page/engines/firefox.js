// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Firefox ESR, headless, through puppeteer-core over WebDriver BiDi. puppeteer sets no
// download folder over BiDi, so the profile's preferences send downloads to one without asking.
// No phone and no tap: puppeteer 23 over BiDi sets no user agent or touch support, and
// Firefox ESR refuses touch actions on the desktop (NS_ERROR_ILLEGAL_VALUE).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {puppeteer, driver, closing} = require('./puppeteer');

const EXECUTABLE = process.env.TIERFIX_FIREFOX || '/usr/bin/firefox-esr';

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-firefox-'));
  const downloads = path.join(profile, 'downloads');
  fs.mkdirSync(downloads);
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: EXECUTABLE, headless: true,
    userDataDir: path.join(profile, 'user'),
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
    },
  });
  return {
    async openPage(url) {
      const page = await browser.newPage();
      const d = driver(page, downloads, '.part');
      await page.goto(url, {waitUntil: 'load'});
      return d;
    },
    close: closing(browser, profile),
  };
}

module.exports = {launch, can: {phone: false, touch: false, dropPaths: false, leavePrompt: false, noScript: false, media: false}};
