// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The driver of one engine reports what the page tests rely on it to see: a request a page
// makes, an error its script raises and one it logs, on a small page of its own. Where an
// engine reads these from the page itself (engines/webkit.js), this shows the reading is
// not blind.
//
//   node driver_check.js ENGINE
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {openPage, waitUntil, ENGINES} = require('../targets/page/browser');

const PAGE = `<!doctype html><meta charset="utf-8"><title>driver check</title>
<button id="act">act</button>
<script>
document.getElementById('act').onclick = () => {
  new Image().src = location.hash.slice(1);
  console.error('logged error');
  setTimeout(() => { throw new Error('raised error'); });
};
</script>`;

async function main() {
  const engine = process.argv[2];
  if (!ENGINES.includes(engine)) {
    console.error(`usage: node driver_check.js ${ENGINES.join('|')}`);
    process.exit(2);
  }
  const served = [];
  const server = http.createServer((request, response) => { served.push(request.url); response.end('x'); });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/picture.png`;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-driver-'));
  fs.writeFileSync(path.join(folder, 'check.html'), PAGE);
  const page = await openPage(engine, path.join(folder, 'check.html'));
  const problems = [];
  try {
    if ((await page.requests()).length) problems.push('requests before the page asked for any');
    await page.evaluate(url => { location.hash = url; }, url);
    await page.click('#act');
    // The request, its record by the driver and both errors come after the click.
    await waitUntil(async () => served.length && (await page.requests()).includes(url) &&
                                (await page.errors()).length >= 2);
    const requests = await page.requests();
    if (!served.length) problems.push('the page did not ask the server');
    else if (!requests.includes(url)) problems.push(`request not seen: ${JSON.stringify(requests)}`);
    // WebKit gives a file:// page's raised errors as "Script error.": the raised error is
    // only counted.
    const errors = await page.errors();
    if (errors.length !== 2 || !errors.includes('logged error')) problems.push(`errors seen: ${JSON.stringify(errors)}`);
  } finally {
    await page.close();
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
  for (const p of problems) console.log('FAIL ' + p);
  console.log(problems.length ? 'failed' : 'passed');
  process.exit(problems.length ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
