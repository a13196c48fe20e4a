// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Runs cases in the page for a test runner in another language: reads one JSON object a
// line on standard input and answers each with one JSON line on standard output.
//
//   node run_cases.js ENGINE TIERFIX_HTML
//
//   {"tail": [bytes], "files": {"NAME": [bytes]}, "readOnly": bool, "environment": ["N=v"],
//    "redirect": bool}
//   -> {"status": n or null, "files": {"NAME": [bytes]}, "screen": ["row text"], "timedOut": bool,
//       "requests": [URL], "errors": [text]}
//
// A case's files are laid out on an empty drive C: ("DIR/NAME" inside a folder; readOnly
// makes them read-only). The answer holds every file the drive has after the run, and the
// requests and errors the page made during it.
'use strict';
const readline = require('readline');
const {openPage, WAIT_MS} = require('./browser');

async function main() {
  const page = await openPage(process.argv[2], process.argv[3]);
  let requestsSeen = 0, errorsSeen = 0;
  const lines = readline.createInterface({input: process.stdin});
  for await (const line of lines) {
    if (!line.trim()) continue;
    const c = JSON.parse(line);
    const answer = await page.evaluate(async (c, timeout) => {
      tierfix.reset();
      for (const [name, bytes] of Object.entries(c.files || {})) tierfix.put(name, bytes, !!c.readOnly);
      let timer;
      const status = await Promise.race([
        tierfix.run({tail: c.tail, environment: c.environment || [], redirect: c.redirect}),
        new Promise(resolve => { timer = setTimeout(() => resolve('timeout'), timeout); })]);
      clearTimeout(timer);
      const files = {};
      for (const f of tierfix.files()) files[f.path] = f.bytes;
      const s = tierfix.pc.screen;
      return {status: status === 'timeout' ? null : status, timedOut: status === 'timeout', files,
              screen: Array.from({length: s.rows}, (_, r) => s.rowText(r))};
    }, c, WAIT_MS);
    answer.requests = (await page.requests()).slice(requestsSeen);
    answer.errors = (await page.errors()).slice(errorsSeen);
    requestsSeen += answer.requests.length;
    errorsSeen += answer.errors.length;
    process.stdout.write(JSON.stringify(answer) + '\n');
  }
  await page.close();
}

main().catch(e => { console.error(e); process.exit(1); });
