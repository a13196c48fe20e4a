// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT
//
// Lighthouse's audit of the page, served over http on 127.0.0.1 (its navigation mode refuses
// file:// URLs), as a phone and as a desktop: performance, accessibility, best practices and
// SEO must each score 100. The performance score is made of timings, which depend on how busy
// the machine is: those are printed, never asserted; the rest of each category must be full.
// The robots.txt audit is left out: it fetches /robots.txt in the page's name, which the page's
// policy refuses, as it refuses every request (the page asks for nothing by design). The server
// must see no request but the page's own.
//
//   node lighthouse_page.js TIERFIX_HTML
//
// Lighthouse (in .tools/lighthouse, from scripts/setup.sh) starts the Chromium from the PATH,
// or the one TIERFIX_CHROMIUM names, with a profile of its own.
'use strict';
const {execFile} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {REPO} = require('../targets/page/browser');
const {executable} = require('../targets/page/engines/chromium');

const LIGHTHOUSE = path.join(REPO, '.tools', 'lighthouse', 'node_modules', 'lighthouse', 'cli', 'index.js');
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const RUN_MS = 180000;
// The performance audits that measure a time; a busy machine lowers them, so they are shown only.
const TIMINGS = new Set(['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
  'speed-index', 'interactive', 'max-potential-fid']);

// Serves the page at /tierfix.html and nothing else (404), as a plain web server would;
// `server.seen` holds the paths asked for.
function serve(pageFile) {
  const bytes = fs.readFileSync(pageFile);
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(request.url);
    if (request.url.split('?')[0] === '/tierfix.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8', 'Content-Length': bytes.length});
      response.end(bytes);
    } else {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found\n');
    }
  });
  server.seen = seen;
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function audit(url, folder, form) {
  const report = path.join(folder, `${form}.json`);
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const args = [LIGHTHOUSE, url, '--quiet', '--output=json', `--output-path=${report}`,
    `--only-categories=${CATEGORIES.join(',')}`, '--skip-audits=robots-txt', `--chrome-path=${executable()}`, `--chrome-flags=${flags.join(' ')}`];
  if (form === 'desktop') args.push('--preset=desktop');
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, {timeout: RUN_MS, env: {...process.env, TMPDIR: folder}}, (error, stdout, stderr) => {
      if (error) reject(new Error(`lighthouse (${form}) failed: ${error.message}\n${stderr}`));
      else resolve(JSON.parse(fs.readFileSync(report, 'utf8')));
    });
  });
}

// The audits of a category that did not score full marks, with Lighthouse's title of each.
const shortfalls = (result, category) => result.categories[category].auditRefs
  .filter(ref => ref.weight > 0 && result.audits[ref.id].score !== null && result.audits[ref.id].score < 1)
  .map(ref => ref.id);
const described = (result, ids) => ids.map(id => `${id} (${result.audits[id].score}): ${result.audits[id].title}`);

async function main() {
  const pageFile = process.argv[2];
  if (!pageFile) {
    console.error('usage: node lighthouse_page.js TIERFIX_HTML');
    process.exit(2);
  }
  const server = await serve(pageFile);
  const url = `http://127.0.0.1:${server.address().port}/tierfix.html`;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-lighthouse-'));
  let failed = 0;
  try {
    for (const form of ['mobile', 'desktop']) {
      const result = await audit(url, folder, form);
      for (const category of CATEGORIES) {
        const score = Math.round(100 * result.categories[category].score);
        const short = shortfalls(result, category);
        const untimed = short.filter(id => !TIMINGS.has(id));
        if (score === 100) {
          console.log(`PASS ${form} ${category} 100`);
        } else if (untimed.length === 0) {
          console.log(`PASS ${form} ${category} ${score}, below 100 only in timings of this machine: ` +
            `${described(result, short).join('; ')}`);
        } else {
          failed++;
          console.log(`FAIL ${form} ${category} ${score}: ${described(result, untimed).join('; ')}`);
        }
      }
      const others = server.seen.filter(url => url.split('?')[0] !== '/tierfix.html');
      if (others.length) {
        failed++;
        console.log(`FAIL ${form}: requests beyond the page reached the server: ${others.join(', ')}`);
      } else {
        console.log(`PASS ${form}: no request beyond the page reached the server`);
      }
      server.seen.length = 0;
    }
  } finally {
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
  process.exit(failed ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
