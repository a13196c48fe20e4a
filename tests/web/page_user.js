// The page used as a user uses it, in one browser engine: choose a file, type the command
// line, press Enter, read the screen's cells, press a key at the prompt, download the file.
//
//   node page_user.js ENGINE TIERFIX_HTML [PICTURE.png]
//
// ENGINE is chromium, firefox or webkit (tests/web/browser.js).
// PICTURE.png, when given, gets a picture of the page after a patch. Every run must leave
// the page's list of requests empty: it works offline, from the one file.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {openPage, canOf, ENGINES, REPO} = require('./browser');

const SAVE = fs.readFileSync(path.join(REPO, 'samples', 'ROVAKE00.GAM'));
const LEVEL_OFFSET = 102;

const patched = (bytes, level) => {
  const copy = Buffer.from(bytes);
  copy.writeInt16LE(level, LEVEL_OFFSET);
  return copy;
};
const USAGE = ['', ' TIERFIX <FILENAME> <Level>', '', 'Example :    TIERFIX ROVAKE00.GAM 69', ''];

function assertEqual(got, expected, what) {
  const a = JSON.stringify(got), b = JSON.stringify(expected);
  if (a !== b) throw new Error(`${what}:\n    expected ${b}\n    got      ${a}`);
}

// The screen as the page shows it: each row's text with trailing blanks cut, and where the
// cursor is drawn (null when it is hidden).
async function readScreen(page) {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('#screen > div')];
    let cursor = null;
    rows.forEach((row, r) => {
      const mark = row.querySelector('.cursor');
      if (mark) {
        let column = 0;
        for (const span of row.children) { if (span === mark) break; column += span.textContent.length; }
        cursor = [r, column];
      }
    });
    return {rows: rows.map(r => r.textContent.replace(/[ \u00a0]+$/, '')), widths: rows.map(r => r.textContent.length), cursor};
  });
}

// The status: "Exit status 0", "Waiting for a key", ...; `outcome` gives the words beside it
// that say what the run did. Both are in the one status region a screen reader announces.
const status = page => page.evaluate(() => document.querySelector('[role=status] #exit-status').textContent);
const outcome = page => page.evaluate(() => document.querySelector('[role=status] #outcome').textContent);
const waitForStatus = (page, text) => page.waitFor(
  t => document.querySelector('[role=status] #exit-status').textContent === t, text);

async function choose(page, folder, name, bytes) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  await page.chooseFiles('input[type=file][aria-label="Choose files for drive C:"]', [file]);
  await page.waitFor(n => [...document.querySelectorAll('#files tbody td:first-child')]
    .some(td => td.textContent === n), name.toUpperCase());
}

async function command(page, text) {
  await page.type('[aria-label="Command line"]', text, {replace: true});
  await page.press('Enter');
}

const listing = page => page.evaluate(() =>
  [...document.querySelectorAll('#files tbody tr')].map(r => [r.cells[0].textContent, r.cells[1].textContent]));

// The files the last run changed or made, with the mark their rows show.
const marked = page => page.evaluate(() => [...document.querySelectorAll('#files tbody tr')]
  .filter(r => r.cells[3].textContent).map(r => [r.cells[0].textContent, r.cells[3].textContent]));

// Clicks the download link in the row of `dosName` on drive C: and gives the file the user
// gets, which must arrive as `name`.
async function download(page, dosName, name = dosName) {
  const got = await page.download(`#files a[aria-label=${JSON.stringify('Download ' + dosName)}]`);
  assertEqual(got.name, name, 'name of the downloaded file');
  return got.bytes;
}

// A check run on the page opened as `phone` (one of browser.js's PHONES); engines that
// cannot emulate one skip it.
const onPhone = (phone, check) => Object.assign(check, {phone});

const CHECKS = {
  // A file in lower case: the drive shows it as DOS does, and keeps its name for the download.
  async patch_chosen_file(page, folder, picture) {
    await choose(page, folder, 'rovake00.gam', SAVE);
    assertEqual(await listing(page), [['ROVAKE00.GAM', '200']], 'drive C:');
    await command(page, 'rovake00.gam 69');
    await waitForStatus(page, 'Exit status 0');
    const screen = await readScreen(page);
    assertEqual(screen.rows.slice(0, 10), ['C:\\>TIERFIX rovake00.gam 69', 'Level was    :  3', '',
      'Level is now :  69', ' 69', '', 'Ready.', '', 'C:\\>', ''], 'screen');
    assertEqual([screen.widths.length, Math.max(...screen.widths), Math.min(...screen.widths)], [25, 80, 80], 'screen size');
    assertEqual(screen.cursor, [8, 4], 'cursor shown after the run');
    if (picture) await page.screenshot(picture, {width: 860, height: 600});
    const bytes = await download(page, 'ROVAKE00.GAM', 'rovake00.gam');
    assertEqual(bytes.equals(patched(SAVE, 69)), true, 'downloaded bytes are the patched file');
  },

  // After a report on the console the program waits for a key press on the page. A save file
  // marked read-only on the drive: the stored level is shown, the write is refused.
  async key_prompt(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Waiting for a key');
    let screen = await readScreen(page);
    assertEqual(screen.rows.slice(1, 4), ['Level was    :  3', '', ''], 'lines before the report');
    if (!/^Path\/File access error in module TIERFIX {2}at address [0-9A-F]{4}:[0-9A-F]{4}$/.test(screen.rows[4])) {
      throw new Error('report: ' + screen.rows[4]);
    }
    assertEqual(screen.rows.slice(5, 7), ['', 'Hit any key to return to system'], 'key prompt');
    assertEqual(screen.cursor, null, 'cursor hidden while the program waits');
    await new Promise(r => setTimeout(r, 300));
    assertEqual(await status(page), 'Waiting for a key', 'still waiting');
    await page.press('Shift');  // a shift key alone is no key press
    assertEqual(await status(page), 'Waiting for a key', 'waiting after Shift');
    await page.press('x');
    await waitForStatus(page, 'Exit status 255');
    screen = await readScreen(page);
    assertEqual(screen.rows.slice(6, 9), ['Hit any key to return to system', 'C:\\>', ''], 'after the key');
    assertEqual(screen.cursor, [7, 4], 'cursor shown again');
    assertEqual(await marked(page), [], 'no file changed');
  },

  // A report before anything was printed goes through DOS alone: the cursor was never
  // hidden and stands after the prompt.
  async key_prompt_before_output(page) {
    await command(page, 'ROVAKE00.GAM 40000');
    await waitForStatus(page, 'Waiting for a key');
    const screen = await readScreen(page);
    if (!/^Overflow in module TIERFIX {2}at address [0-9A-F]{4}:[0-9A-F]{4}$/.test(screen.rows[2])) {
      throw new Error('report: ' + screen.rows[2]);
    }
    assertEqual([screen.rows[4], screen.cursor], ['Hit any key to return to system', [4, 31]], 'prompt and cursor');
    await page.press('Enter');
    await waitForStatus(page, 'Exit status 255');
  },

  // "> TIERFIX.OUT": the lines go to the file on the drive, the screen shows none of them.
  async output_to_file(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.click('#redirect');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Exit status 0');
    const screen = await readScreen(page);
    assertEqual(screen.rows.slice(0, 3), ['C:\\>TIERFIX ROVAKE00.GAM 5', 'C:\\>', ''], 'screen');
    assertEqual(await listing(page), [['ROVAKE00.GAM', '200'], ['TIERFIX.OUT', '59']], 'drive C:');
    const output = await download(page, 'TIERFIX.OUT');
    assertEqual(output.toString('latin1'),
      'Level was    :  3 \r\n\r\nLevel is now :  5 \r\n 5 \r\n\r\nReady.\r\n\r\n', 'TIERFIX.OUT');
    const save = await download(page, 'ROVAKE00.GAM');
    assertEqual(save.equals(patched(SAVE, 5)), true, 'downloaded save file');
  },

  // Files dropped on the page join drive C:, listed under their DOS names with their sizes;
  // a name's letters beyond ASCII are shown in code page 437.
  async drop_files(page) {
    await page.evaluate(() => {
      const dropped = new DataTransfer();
      dropped.items.add(new File([new Uint8Array(104)], 'Rovake07.gam'));
      dropped.items.add(new File([new Uint8Array(3)], 'notés.txt'));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
    });
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 2);
    assertEqual(await listing(page), [['ROVAKE07.GAM', '104'], ['NOTéS.TXT', '3']], 'drive C:');
    await command(page, 'ROVAKE07.GAM 2');
    await waitForStatus(page, 'Exit status 0');
    assertEqual(await marked(page), [['ROVAKE07.GAM', 'changed']], 'changed files');
    assertEqual(await page.evaluate(() => document.querySelector('#files a[aria-label="Download ROVAKE07.GAM"]').download),
      'Rovake07.gam', 'the download keeps the dropped file\'s name');
    await command(page, 'NOTéS.TXT 2');  // a name in code page 437, which the tool refuses
    await waitForStatus(page, 'Exit status 0');
    const rows = (await readScreen(page)).rows;
    const echo = rows.indexOf('C:\\>TIERFIX NOTéS.TXT 2');
    assertEqual(rows.slice(echo + 1, echo + 7), [...USAGE, 'C:\\>'], 'echo of the command and the usage text');
  },

  // 40 columns: W is 40, the usage text's lines fit.
  async columns_40(page) {
    await page.select('[aria-label="Screen columns"]', '40');
    await command(page, '');
    await waitForStatus(page, 'Exit status 0');
    const screen = await readScreen(page);
    assertEqual(screen.rows.slice(0, 8), ['C:\\>TIERFIX', ...USAGE, 'C:\\>', ''], 'screen');
    assertEqual([screen.widths.length, Math.max(...screen.widths)], [25, 40], 'screen size');
  },

  // 43 rows, filled by several runs: printing scrolls the window above the last row, which
  // stays empty, and the prompt comes back on the row above it.
  async rows_43_scroll(page) {
    await page.select('[aria-label="Screen rows"]', '43');
    for (let i = 0; i < 8; i++) {
      await command(page, 'X');
      await waitForStatus(page, 'Exit status 0');
      await page.evaluate(() => { document.querySelector('[role=status] #exit-status').textContent = ''; });
    }
    const screen = await readScreen(page);
    assertEqual(screen.widths.length, 43, 'rows');
    assertEqual(screen.rows.slice(35), ['C:\\>TIERFIX X', ...USAGE, 'C:\\>', ''], 'bottom of the screen');
    assertEqual(screen.cursor, [41, 4], 'cursor at the prompt');
  },
};

async function main() {
  const [engine, pageFile, picture] = process.argv.slice(2);
  if (!ENGINES.includes(engine) || !pageFile) {
    console.error(`usage: node page_user.js ${ENGINES.join('|')} TIERFIX_HTML [PICTURE.png]`);
    process.exit(2);
  }
  let failed = 0, skipped = 0;
  for (const [name, check] of Object.entries(CHECKS)) {
    if (check.phone && !canOf(engine).phone) {
      skipped++;
      console.log(`SKIP ${name}: ${engine} cannot emulate a phone`);
      continue;
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-page-'));
    let page = null;
    try {
      page = await openPage(engine, pageFile, {phone: check.phone});
      await check(page, folder, picture);
      const requests = await page.requests();
      if (requests.length) throw new Error('the page made requests: ' + requests.join(', '));
      const errors = await page.errors();
      if (errors.length) throw new Error('errors on the page: ' + errors.join('; '));
      console.log(`PASS ${name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.message}`);
    } finally {
      if (page) await page.close();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  }
  console.log(`${Object.keys(CHECKS).length - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
