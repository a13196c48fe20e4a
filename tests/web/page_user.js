// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The page used as a user uses it, in one browser engine: choose a file, type the command
// line, press Enter, read the screen's cells, press a key at the prompt, download the file;
// and on a phone, where the engine can emulate one.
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
const {openBrowser, canOf, ENGINES, REPO} = require('./browser');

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

// Chooses the file `name` holding `bytes` (written into `folder`) for drive C:.
async function chooseFile(page, folder, name, bytes) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  await page.chooseFiles('input[type=file][aria-label="Choose files for drive C:"]', [file]);
}

// The same, and waits until drive C: lists the file under `shownAs`.
async function choose(page, folder, name, bytes, shownAs = name.toUpperCase()) {
  await chooseFile(page, folder, name, bytes);
  await page.waitFor(n => [...document.querySelectorAll('#files tbody td:first-child')]
    .some(td => td.textContent === n), shownAs);
}

// Drops files ({name: bytes}) on the page.
const drop = (page, files) => page.evaluate(files => {
  const dropped = new DataTransfer();
  for (const [name, bytes] of Object.entries(files)) dropped.items.add(new File([new Uint8Array(bytes)], name));
  document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
}, Object.fromEntries(Object.entries(files).map(([n, b]) => [n, [...b]])));

// Puts `text` into the command line in one input, as a paste or an on-screen keyboard's
// word does, in place of what it holds; gives the line and the note under it.
const insertLine = (page, text) => page.evaluate(text => {
  const line = document.querySelector('[aria-label="Command line"]');
  line.focus();
  line.select();
  document.execCommand('insertText', false, text);
  return [line.value, document.getElementById('line-note').textContent];
}, text);
const lineAndNote = page => page.evaluate(() =>
  [document.querySelector('[aria-label="Command line"]').value, document.getElementById('line-note').textContent]);
const driveNote = page => page.evaluate(() => document.getElementById('drive-note').textContent);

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
// gets, which must arrive as `name` (null: as the browser makes of a name it cannot save).
async function download(page, dosName, name = dosName) {
  const got = await page.download(`#files a[aria-label=${JSON.stringify('Download ' + dosName)}]`);
  if (name !== null) assertEqual(got.name, name, 'name of the downloaded file');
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
    await drop(page, {'Rovake07.gam': Buffer.alloc(104), 'notés.txt': Buffer.alloc(3)});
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

  // What each run did, in words beside the exit status, and the marks of the files it
  // changed or made. A file stays downloadable from its row whatever runs come after.
  async outcome_in_words(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const runs = [
      ['ROVAKE00.GAM 69', 'Exit status 0', /^Patched: the level of ROVAKE00\.GAM is set\. Download it .*keep a copy/,
        [['ROVAKE00.GAM', 'changed']]],
      ['X', 'Exit status 0', /^Usage text shown: nothing was changed\. .* from 1 to 69\.$/, []],
      ['TIERFIX ROVAKE00.GAM 5', 'Exit status 0', /^Usage text shown: .*type only the file's name and the level\.$/, []],
      ['ROVAKE01.GAM 7', 'Exit status 0', /^Patched a new file: no file on drive C: was named ROVAKE01\.GAM, .*Your save was not touched/,
        [['ROVAKE01.GAM', 'new']]],
      ['ROVAKE001.GAM 7', 'Exit status 255', /^Error: the program stopped with the report on the screen\. No file was changed\.$/, []],
    ];
    for (const [line, exit, words, marks] of runs) {
      await command(page, line);
      if (exit === 'Exit status 255') {
        await waitForStatus(page, 'Waiting for a key');
        await page.press('x');
      }
      await waitForStatus(page, exit);
      const said = await outcome(page);
      if (!words.test(said)) throw new Error(`after ${line}: the page says ${JSON.stringify(said)}`);
      assertEqual(await marked(page), marks, `files marked after ${line}`);
    }
    const bytes = await download(page, 'ROVAKE00.GAM');
    assertEqual(bytes.equals(patched(SAVE, 69)), true, 'the patched file, downloaded four runs later');
    // The outcome is announced through the status; the screen is no live region that would
    // have all its rows read out again at each redraw.
    assertEqual(await page.evaluate(() => [document.getElementById('screen').getAttribute('aria-live'),
      document.getElementById('screen').getAttribute('role')]), [null, 'region'], 'the screen is not announced');
  },

  // The command line holds 126 characters, the tail a blank and 126: a key past them is
  // refused, as DOS's line input refuses it, and a text put in at once that would not fit is
  // refused whole. Cut, "ROVAKE00.GAM", 113 blanks and "43" would patch the level 4.
  async command_line_holds_the_tail(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const tooLong = 'ROVAKE00.GAM' + ' '.repeat(113) + '43';
    await page.type('[aria-label="Command line"]', tooLong, {replace: true});
    const [typed, full] = await lineAndNote(page);
    assertEqual(typed, tooLong.slice(0, 126), 'what the typed keys left in the line');
    if (!/^The command line is full\. It holds 126 characters/.test(full)) throw new Error('note: ' + full);
    assertEqual(await insertLine(page, 'ROVAKE00.GAM 5'), ['ROVAKE00.GAM 5', ''], 'a line that fits');
    const [kept, refused] = await insertLine(page, tooLong);
    assertEqual(kept, 'ROVAKE00.GAM 5', 'the line after a text that does not fit');
    if (!/^The text was not taken: the command line would be 127 characters long\./.test(refused)) {
      throw new Error('note: ' + refused);
    }
    await insertLine(page, 'ROVAKE00.GAM' + ' '.repeat(112) + '43');
    await page.press('Enter');
    await waitForStatus(page, 'Exit status 0');
    assertEqual((await download(page, 'ROVAKE00.GAM')).equals(patched(SAVE, 43)), true, 'the level in a line of 126 characters');
  },

  // Names that map to one DOS name: the second is refused with a note, the first keeps its
  // bytes and downloads under the name it had. A backslash in a name is part of the name,
  // not a folder. Removing the first lets the second in.
  async names_that_map_to_one_dos_name(page, folder) {
    const pairs = [
      ['ROVAKE€.GAM', 'ROVAKE₤.GAM', 'ROVAKE_.GAM (ROVAKE€.GAM)', 'ROVAKE_.GAM'],
      ['rovake00.gam', 'ROVAKE00.GAM', 'ROVAKE00.GAM', 'ROVAKE00.GAM'],
      ['ROVAKE\\1.GAM', 'ROVAKE_1.GAM', 'ROVAKE_1.GAM (ROVAKE\\1.GAM)', 'ROVAKE_1.GAM'],
    ];
    const other = patched(SAVE, 12);
    for (const [first, second, shownAs, dosName] of pairs) {
      await page.click('#start-over');
      await choose(page, folder, first, SAVE, shownAs);
      await chooseFile(page, folder, second, other);
      await page.waitFor(() => document.getElementById('drive-note').textContent);
      const note = await driveNote(page);
      if (!note.startsWith(`${second} was not added: its name on drive C: is ${dosName}, which ${first} has already.`)) {
        throw new Error('note: ' + note);
      }
      assertEqual(await listing(page), [[shownAs, '200']], `drive C: after ${first} and ${second}`);
      await command(page, dosName + ' 9');
      await waitForStatus(page, 'Exit status 0');
      assertEqual(await page.evaluate(n => document.querySelector(`#files a[aria-label="Download ${n}"]`).download, dosName),
        first, 'the download keeps the name');
      assertEqual((await download(page, dosName, first.includes('\\') ? null : first)).equals(patched(SAVE, 9)), true,
        `${first} patched`);
      await page.click(`[aria-label="Remove ${dosName}"]`);
      const secondShownAs = second.toUpperCase() === dosName ? dosName : `${dosName} (${second})`;
      await choose(page, folder, second, other, secondShownAs);
      assertEqual(await listing(page), [[secondShownAs, '200']], `drive C: with ${second} in place of ${first}`);
    }
  },

  // The same file chosen again, or dropped again, takes the place of its copy with the bytes
  // it has now, and keeps its read-only mark.
  async same_file_added_again(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    const again = [['chosen', patched(SAVE, 9), f => chooseFile(page, folder, 'ROVAKE00.GAM', f)],
      ['dropped', patched(SAVE, 11), f => drop(page, {'ROVAKE00.GAM': f})]];
    for (const [how, bytes, add] of again) {
      await page.evaluate(() => { document.getElementById('drive-note').textContent = ''; });
      await add(bytes);
      await page.waitFor(() => document.getElementById('drive-note').textContent);
      assertEqual(await driveNote(page), 'ROVAKE00.GAM was added again in place of its copy on drive C:, still read-only.',
        `note after the file was ${how} again`);
      assertEqual(await page.evaluate(() => document.querySelector('[aria-label="Read-only ROVAKE00.GAM"]').checked),
        true, `read-only after the file was ${how} again`);
      await command(page, 'ROVAKE00.GAM 5');
      await waitForStatus(page, 'Waiting for a key');
      assertEqual((await readScreen(page)).rows.filter(r => r.startsWith('Level was')).pop(),
        `Level was    :  ${bytes.readInt16LE(LEVEL_OFFSET)}`, `the level of the file ${how} again`);
      await page.press('x');
      await waitForStatus(page, 'Exit status 255');
    }
    // Added again after a patch: the patched copy is gone, and so is the word to download it.
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Exit status 0');
    await chooseFile(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.waitFor(() => document.getElementById('drive-note').textContent.includes('gone'));
    assertEqual([await driveNote(page), await outcome(page)],
      ['ROVAKE00.GAM was added again in place of its copy on drive C:. ' +
       'The copy that the last run had changed is gone: run again to change this one.', ''],
      'note and outcome after the patched file was added again');
  },

  // Files added while the key prompt waits are the user's, not the run's; the focus goes back
  // to the command line after the key.
  async files_added_at_the_key_prompt(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Waiting for a key');
    await choose(page, folder, 'ROVAKE01.GAM', SAVE);
    await drop(page, {'ROVAKE02.GAM': SAVE});
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 3);
    await page.press('x');
    await waitForStatus(page, 'Exit status 255');
    assertEqual(await marked(page), [], 'files marked by the run');
    assertEqual(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Command line', 'focus');
  },

  // Rows and Columns chosen while the key prompt waits take effect when the run ends: the
  // report stays on the screen until then.
  async screen_settings_wait_for_the_run(page) {
    await command(page, 'ROVAKE00.GAM 40000');
    await waitForStatus(page, 'Waiting for a key');
    await page.select('[aria-label="Screen rows"]', '43');
    await page.select('[aria-label="Screen columns"]', '40');
    let screen = await readScreen(page);
    assertEqual([screen.widths.length, screen.widths[0], screen.rows[4]], [25, 80, 'Hit any key to return to system'],
      'the screen at the key prompt');
    await page.press('x');
    await waitForStatus(page, 'Exit status 255');
    screen = await readScreen(page);
    assertEqual([screen.widths.length, screen.widths[0], screen.rows[0]], [43, 40, 'C:\\>'], 'the screen after the run');
  },

  // On a phone (Chromium's emulation of its viewport and touch): taps choose, run and answer
  // the key prompt, and the screen fits the viewport's width in every mode.
  phone: onPhone('iPhone 13', async (page, folder) => {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.tap('[aria-label="Command line"]');
    await insertLine(page, 'ROVAKE00.GAM 69');
    await page.tap('#command-form button[type=submit]');
    await waitForStatus(page, 'Exit status 0');
    await page.tap('[aria-label="Read-only ROVAKE00.GAM"]');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Waiting for a key');
    await page.tap('#screen');
    await waitForStatus(page, 'Exit status 255');
    for (const columns of ['80', '40']) {
      await page.select('[aria-label="Screen columns"]', columns);
      const fit = await page.evaluate(() => {
        const screen = document.getElementById('screen');
        const rows = [...screen.querySelectorAll('span:last-child')].map(cells => cells.getBoundingClientRect().right);
        // The phone's own width: a page wider than that is shown zoomed out, with a wider innerWidth.
        return {viewport: window.screen.width, page: document.documentElement.scrollWidth,
          screen: Math.ceil(screen.getBoundingClientRect().right), row: Math.ceil(Math.max(...rows)),
          font: parseFloat(getComputedStyle(screen).fontSize)};
      });
      if (fit.page > fit.viewport || fit.screen > fit.viewport || fit.row > fit.screen || fit.font < 6) {
        throw new Error(`${columns} columns in a ${fit.viewport} px viewport: ` + JSON.stringify(fit));
      }
    }
  }),

};

async function main() {
  const [engine, pageFile, picture] = process.argv.slice(2);
  if (!ENGINES.includes(engine) || !pageFile) {
    console.error(`usage: node page_user.js ${ENGINES.join('|')} TIERFIX_HTML [PICTURE.png]`);
    process.exit(2);
  }
  const browser = await openBrowser(engine);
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
      page = await browser.openPage(pageFile, {phone: check.phone});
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
  await browser.close();
  console.log(`${Object.keys(CHECKS).length - failed - skipped} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
