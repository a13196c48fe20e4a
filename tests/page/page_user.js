// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The page used as a user uses it, in one browser engine: choose a file, type the command
// line, press Enter, read the screen's cells, press a key at the prompt, download the file;
// and on a phone, where the engine can emulate one.
//
//   node page_user.js ENGINE TIERFIX_HTML [PICTURE.png]
//
// ENGINE is chromium, firefox or webkit (tests/targets/page/browser.js).
// PICTURE.png, when given, gets a picture of the page after a patch. Every run must leave
// the page's list of requests empty: it works offline, from the one file.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const {openBrowser, openPage, canOf, ENGINES, PHONES, REPO} = require('../targets/page/browser');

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
  await page.chooseFiles('#chooser', [file]);
}

// The same, and waits until drive C: lists the file under `shownAs`.
async function choose(page, folder, name, bytes, shownAs = name.toUpperCase()) {
  await chooseFile(page, folder, name, bytes);
  await page.waitFor(n => [...document.querySelectorAll('#files tbody td:first-child')]
    .some(td => td.firstChild.textContent === n), shownAs);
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
  const line = document.querySelector('#command');
  line.focus();
  line.select();
  document.execCommand('insertText', false, text);
  return [line.value, document.getElementById('line-note').textContent];
}, text);
const lineAndNote = page => page.evaluate(() =>
  [document.querySelector('#command').value, document.getElementById('line-note').textContent]);
// The question the page asks before files not saved are lost, or null.
const asked = page => page.evaluate(() =>
  (document.getElementById('ask').hidden ? null : document.getElementById('ask-question').textContent));
const driveNote = page => page.evaluate(() => document.getElementById('drive-note').textContent);

async function command(page, text) {
  await page.type('#command', text, {replace: true});
  await page.press('Enter');
}

const listing = page => page.evaluate(() =>
  [...document.querySelectorAll('#files tbody tr')].map(r => [r.cells[0].textContent, r.cells[1].textContent]));

// The files the last run changed or made, with the mark their rows show.
const marked = page => page.evaluate(() => [...document.querySelectorAll('#files tbody tr')]
  .filter(r => r.cells[3].textContent).map(r => [r.cells[0].firstChild.textContent, r.cells[3].textContent]));

// Clicks the download link in the row of `dosName` on drive C: and gives the file the user
// gets, which must arrive as `name` (null: as the browser makes of a name it cannot save).
async function download(page, dosName, name = dosName) {
  const got = await page.download(`#files a[aria-label=${JSON.stringify('Download ' + dosName)}]`);
  if (name !== null) assertEqual(got.name, name, 'name of the downloaded file');
  return got.bytes;
}

const AXE = path.join(REPO, '.tools', 'axe', 'node_modules', 'axe-core', 'axe.min.js');
// What axe-core finds on the page as it is now, by its WCAG 2.1 A and AA rules and its
// best-practice rules: one line per rule that fails, with the elements it names.
async function accessibilityFindings(page) {
  const source = fs.readFileSync(AXE, 'utf8');
  return page.evaluate(async source => {
    if (!window.axe) {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.append(script);
      script.remove();
    }
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];
    const {violations} = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
    return violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`);
  }, source);
}

// The element that has the focus, by its label or id.
const focused = page => page.evaluate(() => {
  const e = document.activeElement;
  return e === document.body ? 'body' : e.getAttribute('aria-label') || '#' + e.id;
});

// Types `line` on a phone and taps Run.
async function tapCommand(page, line) {
  await page.tap('#command');
  await insertLine(page, line);
  await page.tap('#command-form button[type=submit]');
}

// Where the page stands on the phone's screen: the page's width and the phone's, and the
// elements at `selectors` whose box is not wholly within the phone's screen (`across`: its
// width only, wherever the page is scrolled).
const onScreen = (page, selectors, across = false) => page.evaluate((selectors, across) => {
  const out = selectors.filter(s => [...document.querySelectorAll(s)].some(e => {
    const r = e.getBoundingClientRect();
    return r.left < 0 || r.right > window.screen.width || (!across && (r.top < 0 || r.bottom > innerHeight));
  }));
  return {page: document.documentElement.scrollWidth, phone: window.screen.width, out};
}, selectors, across);

// A check run on the page opened as `phone` (one of browser.js's PHONES); engines that
// cannot emulate one skip it.
const onPhone = (phone, check) => Object.assign(check, {phone, needs: 'phone'});
// A check run only where the engine can do `ability` (browser.js's canOf).
const needing = (ability, check) => Object.assign(check, {needs: ability});

const CHECKS = {
  // A file in lower case: the drive shows it as DOS does, and keeps its name for the download.
  async patch_chosen_file(page, folder, {picture}) {
    await choose(page, folder, 'rovake00.gam', SAVE, 'ROVAKE00.GAM');
    assertEqual(await listing(page), [['ROVAKE00.GAM from “rovake00.gam”', '200']], 'drive C:');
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
    assertEqual(await listing(page), [['NOTéS.TXT from “notés.txt”', '3'], ['ROVAKE07.GAM from “Rovake07.gam”', '104']], 'drive C:');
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

  // What each run did, in words beside the exit status, and the marks of the files runs
  // changed or made, which stay until the file is downloaded. A file stays downloadable from its row whatever runs come after.
  async outcome_in_words(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const runs = [
      ['ROVAKE00.GAM 69', 'Exit status 0', /^Patched: ROVAKE00\.GAM now holds level 69, in place of level 3\. Download it, .*keep a copy .*press Saved on its row\.$/,
        [['ROVAKE00.GAM', 'changed']]],
      ['X', 'Exit status 0', /^Usage text shown: nothing was changed\. .* from 1 to 69 after the name\.$/, [['ROVAKE00.GAM', 'changed']]],
      ['TIERFIX ROVAKE00.GAM 5', 'Exit status 0', /^Usage text shown: .*type only the file's name and the level\.$/,
        [['ROVAKE00.GAM', 'changed']]],
      ['ROVAKE01.GAM 7', 'Exit status 0', /^Patched a new file: no file on drive C: was named ROVAKE01\.GAM, .*wrote level 7 into it\. Your save was not touched/,
        [['ROVAKE00.GAM', 'changed'], ['ROVAKE01.GAM', 'new']]],
      ['ROVAKE001.GAM 7', 'Exit status 255', /^Error: Bad file name\. .*The report is on the screen\. No file was changed\.$/,
        [['ROVAKE00.GAM', 'changed'], ['ROVAKE01.GAM', 'new']]],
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

  // The status says what happened in a player's words, ahead of the exit status: the file
  // and the level it holds now and held before (blanks inside a number are skipped, so
  // "5 6" is 56); an error report's message with a hint where the page knows the cause,
  // and where the report is. A screen cleared by Rows no longer holds the report.
  async words_say_what_happened(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const steps = {
      'read-only': () => page.click('[aria-label="Read-only ROVAKE00.GAM"]'),
      redirect: () => page.click('#redirect'),
      rows: () => page.select('[aria-label="Screen rows"]', '43'),
    };
    // [what the player does first, the line run (none: no run), its exit status, the words]
    const runs = [
      [null, 'ROVAKE00.GAM 5 6', 0,
        /^Patched: ROVAKE00\.GAM now holds level 56, in place of level 3\. "5 6" was read as level 56: blanks inside a number are skipped\. Download it/],
      ['read-only', 'ROVAKE00.GAM 5', 255,
        /^Error: Path\/File access error\. ROVAKE00\.GAM is marked read-only on drive C:: clear its Read-only box to let the program write it\. The report is on the screen\. No file was changed\.$/],
      [null, 'ROVAKE00.GAM 40000', 255, /^Error: Overflow\. The level must be a number from 1 to 69\. The report is on the screen\./],
      [null, 'ROVAKE001.GAM 5', 255,
        /^Error: Bad file name\. A DOS name has at most 8 characters before the dot: ROVAKE001 has 9\. The report is on the screen\./],
      ['rows', null, 255, /^Error: Bad file name\. A DOS name has at most 8 characters before the dot: ROVAKE001 has 9\. No file was changed\.$/],
      ['redirect', 'ROVAKE00.GAM 40000', 255, /^Error: Overflow\. .*The report is in TIERFIX\.OUT on drive C:\./],
    ];
    for (const [first, line, exit, words] of runs) {
      if (first) await steps[first]();
      if (line) {
        await command(page, line);
        if (exit && first !== 'redirect') {
          await waitForStatus(page, 'Waiting for a key');
          await page.press('x');
        }
        await waitForStatus(page, `Exit status ${exit}`);
      }
      const [said, whole] = await page.evaluate(() => [document.getElementById('outcome').textContent,
        document.getElementById('status').textContent]);
      if (!words.test(said)) throw new Error(`after ${first || ''} ${line || ''}: the page says ${JSON.stringify(said)}`);
      if (!whole.startsWith(said)) throw new Error('the words do not come first: ' + whole);
    }
  },

  // The command line holds 126 characters, the tail a blank and 126: a key past them is
  // refused, as DOS's line input refuses it, and a text put in at once that would not fit is
  // refused whole. Cut, "ROVAKE00.GAM", 113 blanks and "43" would patch the level 4.
  async command_line_holds_the_tail(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const tooLong = 'ROVAKE00.GAM' + ' '.repeat(113) + '43';
    await page.type('#command', tooLong, {replace: true});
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

  // Each file on drive C: has a DOS name that the player can type: its own name where it is
  // one (upper-cased), else a short name made from it, NAME~N.EXT, shown beside it. No two
  // rows look alike; each file is patched under its DOS name, and its download keeps the
  // user's name.
  async dos_names_the_player_can_type(page) {
    const files = [  // [the user's name, the row, the level it holds]
      ['ROVAKE00.GAM', 'ROVAKE00.GAM', 1],
      ['ROVAKE00 (1).GAM', 'ROVAKE~1.GAM from “ROVAKE00 (1).GAM”', 2],  // a browser's second download
      ['ROVAKE00-BACKUP.GAM', 'ROVAKE~2.GAM from “ROVAKE00-BACKUP.GAM”', 3],
      ['ROVAKE00.GAM ', 'ROVAKE~3.GAM from “ROVAKE00.GAM ”', 4],
      ['rovake00.gam', 'ROVAKE~4.GAM from “rovake00.gam”', 5],
      ['ROVAKE€.GAM', 'ROVAKE~5.GAM from “ROVAKE€.GAM”', 6],  // not in code page 437
      ['ROVAKE\\1.GAM', 'ROVAKE~6.GAM from “ROVAKE\\1.GAM”', 7],
      ['ROVAKE_1.GAM', 'ROVAKE_1.GAM', 8],
      ['rovakeé1.gam', 'ROVAKEé1.GAM from “rovakeé1.gam”', 9],  // é in code page 437
    ];
    await drop(page, Object.fromEntries(files.map(([name, , level]) => [name, patched(SAVE, level)])));
    await page.waitFor(n => document.querySelectorAll('#files tbody tr').length === n, files.length);
    const rows = files.map(([, row]) => row);
    assertEqual((await listing(page)).map(([row]) => row), [...rows].sort(), 'drive C:');
    for (const [name, row, level] of files) {
      const dosName = row.split(' ')[0];
      await command(page, `${dosName} ${level + 20}`);
      await waitForStatus(page, 'Exit status 0');
      const said = await outcome(page);
      if (!said.startsWith(`Patched: ${dosName} now holds level ${level + 20}, in place of level ${level}.`)) {
        throw new Error(`after ${dosName} ${level + 20}: ${said}`);
      }
      assertEqual(await page.evaluate(n => document.querySelector(`#files a[aria-label="Download ${n}"]`).download, dosName),
        name, 'the name the download link gives');
      // Browsers change a name with a backslash or a trailing blank as they save it.
      const bytes = await download(page, dosName, /\\| $/.test(name) ? null : name);
      assertEqual(bytes.equals(patched(SAVE, level + 20)), true, `${name} patched`);
    }
    assertEqual((await listing(page)).length, files.length, 'no file made by the runs');
  },

  // Run pressed while a file is still being read waits for the read: the file is patched, no
  // file is made in its place. A file that cannot be read is left out with a note, and the
  // others are added.
  async run_waits_for_files_being_read(page) {
    await page.evaluate(() => {
      const read = Blob.prototype.arrayBuffer;
      const gate = new Promise(resolve => { window.endRead = resolve; });
      Blob.prototype.arrayBuffer = function () { Blob.prototype.arrayBuffer = read; return gate.then(() => read.call(this)); };
    });
    await drop(page, {'ROVAKE00.GAM': SAVE});
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Reading files');
    assertEqual(await listing(page), [], 'drive C: while the file is read');
    await page.evaluate(() => window.endRead());
    await waitForStatus(page, 'Exit status 0');
    assertEqual(await listing(page), [['ROVAKE00.GAM', '200']], 'drive C: after the run');
    assertEqual((await download(page, 'ROVAKE00.GAM')).equals(patched(SAVE, 5)), true, 'the file patched');
    await page.evaluate(() => {
      const read = Blob.prototype.arrayBuffer;
      Blob.prototype.arrayBuffer = function () {
        Blob.prototype.arrayBuffer = read;
        return Promise.reject(new DOMException('A requested file could not be found', 'NotFoundError'));
      };
    });
    await drop(page, {'ROVAKE01.GAM': SAVE, 'ROVAKE02.GAM': SAVE});
    await page.waitFor(() => document.getElementById('drive-note').textContent);
    assertEqual(await driveNote(page),
      'ROVAKE01.GAM could not be read, so it was not added (a folder cannot be added: add the files in it).', 'note');
    assertEqual(await listing(page), [['ROVAKE00.GAM', '200'], ['ROVAKE02.GAM', '200']], 'drive C: with the file that was read');
  },

  // A folder dropped, alone or with a file: a note says that folders cannot be added, and the
  // file is listed and patched.
  folder_dropped: needing('dropPaths', async (page, folder) => {
    fs.mkdirSync(path.join(folder, 'SAVES'));
    fs.writeFileSync(path.join(folder, 'SAVES', 'ROVAKE01.GAM'), SAVE);
    fs.writeFileSync(path.join(folder, 'ROVAKE00.GAM'), SAVE);
    const note = 'SAVES is a folder, which cannot be added: add the files in it.';
    await page.dropPaths([path.join(folder, 'SAVES')]);
    await page.waitFor(() => document.getElementById('drive-note').textContent);
    assertEqual([await driveNote(page), await listing(page)], [note, []], 'the folder alone');
    await page.click('[aria-label="Add files to drive C:"]');  // the note goes with what the drive shows next
    await page.dropPaths([path.join(folder, 'SAVES'), path.join(folder, 'ROVAKE00.GAM')]);
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 1);
    assertEqual([await driveNote(page), await listing(page)], [note, [['ROVAKE00.GAM', '200']]], 'the folder and a file');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Exit status 0');
    assertEqual(await marked(page), [['ROVAKE00.GAM', 'changed']], 'the file patched');
  }),

  // Nothing is lost unasked: while a file that a run made or changed is not known to be saved,
  // Start over, Remove and leaving the page ask first. A click on Download does not count (the
  // browser says nothing of a save dialog cancelled): the row says "downloaded?" until the
  // player's Saved. The file added again with the bytes of its copy says nothing is lost, and
  // no note stays once what it says no longer holds.
  async nothing_lost_unasked(page, folder) {
    const leavingAsks = () => page.evaluate(() => {
      const leaving = new Event('beforeunload', {cancelable: true});
      window.dispatchEvent(leaving);
      return leaving.defaultPrevented;
    });
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    assertEqual(await leavingAsks(), false, 'leaving asks with no file changed');
    await command(page, 'ROVAKE01.GAM 5');  // a mistyped name: a new file
    await waitForStatus(page, 'Exit status 0');
    await command(page, 'ROVAKE00.GAM 7');
    await waitForStatus(page, 'Exit status 0');
    assertEqual(await marked(page), [['ROVAKE00.GAM', 'changed'], ['ROVAKE01.GAM', 'new']], 'marks after two runs');
    assertEqual(await leavingAsks(), true, 'leaving asks');
    if (page.can.leavePrompt) assertEqual(await page.leaveAsks(), true, 'the browser asks before a reload');
    await page.click('#start-over');
    assertEqual(await asked(page), 'Not saved yet, as far as the page knows: ROVAKE00.GAM, ROVAKE01.GAM. Empty drive C: all the same?',
      'Start over asks');
    assertEqual(await focused(page), '#ask-no', 'focus on the question');
    await page.click('#ask-no');
    assertEqual([await asked(page), (await listing(page)).length, await focused(page)], [null, 2, '#start-over'], 'the files kept');
    // Downloaded, perhaps not saved: everything still asks.
    await download(page, 'ROVAKE01.GAM');
    assertEqual(await marked(page), [['ROVAKE00.GAM', 'changed'], ['ROVAKE01.GAM', 'new, downloaded? Saved']], 'marks after a download');
    assertEqual(await leavingAsks(), true, 'leaving asks after the download');
    await page.click('[aria-label="Remove ROVAKE01.GAM"]');
    assertEqual(await asked(page), 'Not saved yet, as far as the page knows: ROVAKE01.GAM (downloaded?). Remove it all the same?',
      'Remove asks');
    await page.click('#ask-no');
    assertEqual([(await listing(page)).length, await focused(page)], [2, 'Remove ROVAKE01.GAM'], 'the file kept');
    await page.click('[aria-label="Saved ROVAKE01.GAM"]');
    assertEqual([await marked(page), await focused(page)], [[['ROVAKE00.GAM', 'changed']], 'Download ROVAKE01.GAM'], 'marks once saved');
    await chooseFile(page, folder, 'ROVAKE00.GAM', patched(SAVE, 7));
    await page.waitFor(() => document.getElementById('drive-note').textContent);
    assertEqual(await driveNote(page),
      'ROVAKE00.GAM was added again: the file of that name on drive C: held the same bytes, so nothing is lost.',
      'the file added again as it is on the drive');
    if (!(await outcome(page)).startsWith('Patched: ROVAKE00.GAM now holds level 7')) throw new Error('outcome: ' + await outcome(page));
    assertEqual(await marked(page), [], 'marks once the user has the changed file');
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    assertEqual(await driveNote(page), '', 'the note after the read-only mark changed');
    await page.click('[aria-label="Remove ROVAKE01.GAM"]');
    assertEqual([await asked(page), await listing(page)], [null, [['ROVAKE00.GAM', '200']]], 'Remove of a saved file');
    await page.click('#start-over');
    assertEqual([await asked(page), await listing(page)], [null, []], 'Start over with every file saved');
    if (page.can.leavePrompt) assertEqual(await page.leaveAsks(), false, 'the browser asks with nothing to lose');
  },

  // A file added in place of a copy with changes not saved (the same file again, or another
  // folder's of the same name: the page cannot tell) asks first, in words true of both.
  async adding_over_a_changed_copy_asks(page, folder) {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await command(page, 'ROVAKE00.GAM 7');
    await waitForStatus(page, 'Exit status 0');
    await chooseFile(page, folder, 'ROVAKE00.GAM', patched(SAVE, 9));
    await page.waitFor(() => !document.getElementById('ask').hidden);
    assertEqual([await asked(page), await focused(page)], ['ROVAKE00.GAM: drive C: holds a file of that name with changes ' +
      'not saved yet, as far as the page knows (ROVAKE00.GAM). Put the file you added in its place?', '#ask-no'], 'the question');
    await page.click('#ask-no');
    assertEqual((await page.evaluate(() => window.tierfix.files()))[0].bytes[LEVEL_OFFSET], 7, 'the changed copy kept');
    await chooseFile(page, folder, 'ROVAKE00.GAM', patched(SAVE, 9));
    await page.waitFor(() => !document.getElementById('ask').hidden);
    await page.click('#ask-yes');
    assertEqual([await driveNote(page), await marked(page)], ['ROVAKE00.GAM took the place of the file of that name on drive C:. ' +
      'The changes a run had made to it are gone: run again to change this one.', []], 'after Replace it');
    assertEqual((await page.evaluate(() => window.tierfix.files()))[0].bytes[LEVEL_OFFSET], 9, 'the file added');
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
      assertEqual(await driveNote(page), 'ROVAKE00.GAM took the place of the file of that name on drive C:, still read-only.',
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
    // Added again after a patch: once the player says so, the patched copy is gone, and so is
    // the word to download it.
    await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
    await command(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Exit status 0');
    await chooseFile(page, folder, 'ROVAKE00.GAM', SAVE);
    await page.waitFor(() => !document.getElementById('ask').hidden);
    await page.click('#ask-yes');
    await page.waitFor(() => document.getElementById('drive-note').textContent.includes('gone'));
    assertEqual([await driveNote(page), await outcome(page)],
      ['ROVAKE00.GAM took the place of the file of that name on drive C:. ' +
       'The changes a run had made to it are gone: run again to change this one.', ''],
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
    assertEqual(await focused(page), '#command', 'focus');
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

  // axe-core finds nothing on the page empty, with a file added, after a patch and at the
  // key prompt.
  async accessibility_rules(page, folder) {
    const states = [
      ['empty', async () => {}],
      ['file added', () => choose(page, folder, 'ROVAKE00.GAM', SAVE)],
      ['patched', async () => { await command(page, 'ROVAKE00.GAM 9'); await waitForStatus(page, 'Exit status 0'); }],
      ['key prompt', async () => {
        await page.click('[aria-label="Read-only ROVAKE00.GAM"]');
        await command(page, 'ROVAKE00.GAM 5');
        await waitForStatus(page, 'Waiting for a key');
      }],
    ];
    const found = [];
    for (const [state, reach] of states) {
      await reach();
      found.push(...(await accessibilityFindings(page)).map(f => `${state}: ${f}`));
    }
    if (found.length) throw new Error('axe-core finds\n    ' + found.join('\n    '));
  },

  // Labels that are seen are the names that are read; the hint describes the command line.
  // After Remove the focus goes to the next row's Remove, or to "Add files" when no row
  // follows; a redraw of the table keeps it on the control that had it. Every control is a
  // target of 24 by 24 CSS px at least.
  async keyboard_and_names(page, folder) {
    const names = await page.evaluate(() => ['chooser', 'command'].map(id => {
      const e = document.getElementById(id);
      return [e.labels[0].textContent.trim().replace(/\s+/g, ' '), e.getAttribute('aria-label')];
    }));
    for (const [seen, read] of names) {
      if (read !== null && !read.includes(seen)) throw new Error(`a control labelled ${JSON.stringify(seen)} is read as ${JSON.stringify(read)}`);
    }
    assertEqual(names.map(([seen]) => seen), ['Add files to drive C:', 'C:\\>TIERFIX'], 'labels seen');
    const hint = await page.evaluate(() => (document.getElementById(document.getElementById('command')
      .getAttribute('aria-describedby')) || {}).textContent);
    if (!/^\s*Type only the rest of the command/.test(hint || '')) throw new Error('hint of the command line: ' + hint);
    const small = await page.evaluate(() => [...document.querySelectorAll('input, select, button, a, summary, textarea')]
      .filter(e => e.getClientRects().length)
      .map(e => [e.getAttribute('aria-label') || e.id || e.textContent, e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => `${n} ${r.width}x${r.height}`));
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await choose(page, folder, 'ROVAKE01.GAM', SAVE);
    small.push(...await page.evaluate(() => [...document.querySelectorAll('#files input, #files a, #files button')]
      .map(e => [e.getAttribute('aria-label'), e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => `${n} ${r.width}x${r.height}`)));
    if (small.length) throw new Error('targets under 24x24 px: ' + small.join(', '));
    await page.evaluate(() => document.querySelector('[aria-label="Download ROVAKE00.GAM"]').focus());
    await drop(page, {'ROVAKE02.GAM': SAVE});
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 3);
    assertEqual(await focused(page), 'Download ROVAKE00.GAM', 'focus after the table was drawn again');
    await page.click('[aria-label="Remove ROVAKE00.GAM"]');
    assertEqual(await focused(page), 'Remove ROVAKE01.GAM', 'focus after Remove');
    await page.click('[aria-label="Remove ROVAKE02.GAM"]');
    assertEqual(await focused(page), 'Add files to drive C:', 'focus after the last row was removed');
  },

  // On a phone the result of a run comes into view, the screen and the status: the warning
  // that a mistyped name made a new file, and the key prompt.
  result_in_view: onPhone('iPhone 13', async (page, folder) => {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await tapCommand(page, 'ROVAKE01.GAM 5');
    await waitForStatus(page, 'Exit status 0');
    if (!/^Patched a new file/.test(await outcome(page))) throw new Error('outcome: ' + await outcome(page));
    assertEqual((await onScreen(page, ['#screen', '#status'])).out, [], 'out of view after the run');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.tap('[aria-label="Read-only ROVAKE00.GAM"]');
    await tapCommand(page, 'ROVAKE00.GAM 5');
    await waitForStatus(page, 'Waiting for a key');
    assertEqual((await onScreen(page, ['#screen', '#status'])).out, [], 'out of view at the key prompt');
  }),

  // Long names on a 320 px phone, with blanks and without: the table keeps within the
  // width, Download within reach.
  long_name_on_a_narrow_phone: onPhone('iPhone SE', async page => {
    await drop(page, {'ROVAKE00 - backup copy from the old laptop (2).GAM': SAVE,
      'ROVAKE00_backup_copy_from_the_old_laptop_(3).GAM': SAVE});
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 2);
    const fit = await onScreen(page, ['#files', '#files a', '#files button'], true);
    if (fit.page > fit.phone || fit.out.length) throw new Error('wider than the phone: ' + JSON.stringify(fit));
  }),

  // The screen's text in a size a phone can read: lines wrap within the phone's width, the
  // text stays as it is.
  large_text_on_a_phone: onPhone('iPhone 13', async page => {
    await tapCommand(page, 'ROVAKE00.GAM 40000');
    await waitForStatus(page, 'Waiting for a key');
    await page.tap('#screen');
    await waitForStatus(page, 'Exit status 255');
    const fitted = await readScreen(page);
    await page.tap('#large-text');
    const large = await readScreen(page);
    assertEqual(large.rows, fitted.rows, 'the text in large letters');
    const font = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('screen')).fontSize));
    if (font < 14) throw new Error(`large text of ${font} px`);
    const fit = await onScreen(page, ['#screen', '#screen > div'], true);
    if (fit.page > fit.phone || fit.out.length) throw new Error('wider than the phone: ' + JSON.stringify(fit));
  }),

  // On a phone (Chromium's emulation of its viewport and touch): taps choose, run and answer
  // the key prompt, and the screen fits the viewport's width in every mode.
  phone: onPhone('iPhone 13', async (page, folder) => {
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    await tapCommand(page, 'ROVAKE00.GAM 69');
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


  // Over http the page asks for nothing but itself: no icon, no robots.txt, and a request its
  // own script would make is refused by its policy, so no request reaches the server.
  async no_request_over_http(page, folder, {open, pageFile}) {
    const seen = [];
    const bytes = fs.readFileSync(pageFile);
    const server = http.createServer((request, response) => {
      seen.push(request.url);
      if (request.url === '/tierfix.html') {
        response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
        response.end(bytes);
      } else {
        response.writeHead(404);
        response.end();
      }
    });
    await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
    try {
      const base = `http://127.0.0.1:${server.address().port}`;
      const served = await open(`${base}/tierfix.html`);
      await choose(served, folder, 'ROVAKE00.GAM', SAVE);
      await command(served, 'ROVAKE00.GAM 9');
      await waitForStatus(served, 'Exit status 0');
      await download(served, 'ROVAKE00.GAM');
      const fetched = await served.evaluate(async urls => Promise.all(urls.map(url =>
        fetch(url).then(() => `${url} reached`, () => `${url} refused`))), [`${base}/robots.txt`, 'http://127.0.0.2/robots.txt']);
      assertEqual(fetched, [`${base}/robots.txt refused`, 'http://127.0.0.2/robots.txt refused'], 'requests from the page');
      assertEqual([seen, await served.requests()], [['/tierfix.html'], []], 'requests the server and the browser saw');
    } finally {
      server.close();
    }
  },

  // A browser the page cannot run in says so, and which feature it lacks, in place of
  // controls that would do nothing: each feature taken away in turn before the page's script.
  async browser_without_a_feature(page, folder, {open, pageFile}) {
    const html = fs.readFileSync(pageFile, 'utf8');
    const lacking = [  // [what the copy of the page does before its scripts, the feature the page names]
      ['delete window.WebAssembly;', 'WebAssembly'],
      ['delete Element.prototype.replaceChildren;', 'Element.replaceChildren'],
      ['delete Blob.prototype.arrayBuffer;', 'Blob.arrayBuffer'],
      ['delete Promise.allSettled;', 'Promise.allSettled'],
      [null, "WebAssembly under the policy keyword 'wasm-unsafe-eval'"],  // a browser that does not know the keyword
    ];
    for (const [script, feature] of lacking) {
      const copy = script === null ? html.replace(" 'wasm-unsafe-eval'", '')
        : html.replace('<head>', `<head><script>${script}</script>`);
      const file = path.join(folder, 'lacking.html');
      fs.writeFileSync(file, copy);
      const other = await open(file);
      const shown = await other.waitFor(() => {
        const note = document.getElementById('cannot-run');
        return !note.hidden && [note.textContent, getComputedStyle(document.getElementById('command-form')).display];
      }).catch(() => `no note without ${feature}`);
      assertEqual(shown, [`This page cannot run in this browser: it lacks ${feature}. ` +
        'It runs in Chrome and Edge 97 or later, Firefox 102 or later and Safari 16 or later.', 'none'], `without ${feature}`);
    }
    assertEqual(await page.evaluate(() => document.getElementById('cannot-run').hidden), true, 'the page itself runs');
  },

  // With JavaScript off the page says so and shows no control.
  javascript_off: needing('noScript', async (page, folder, {open, pageFile}) => {
    const other = await open(pageFile, {noScript: true});
    assertEqual(await other.evaluate(() => [document.querySelector('main noscript').textContent.trim().split('\n')[0],
      getComputedStyle(document.getElementById('command-form')).display,
      getComputedStyle(document.querySelector('.drive')).display]),
    ['This page needs JavaScript, which this browser has turned off: turn it on for this', 'none', 'none'], 'the page');
  }),

  // What a screen reader meets: the error comes with the key prompt in the status; the live
  // notes are in the tree before their text arrives; the screen reads as its text, each row
  // without its trailing blanks, while it shows all 80 cells.
  async read_by_a_screen_reader(page) {
    const notes = await page.evaluate(() => ['drive-note', 'line-note'].map(id => {
      const note = document.getElementById(id), box = note.getBoundingClientRect();
      return [id, note.textContent, getComputedStyle(note).display !== 'none', box.width <= 1 && box.height <= 1];
    }));
    assertEqual(notes, [['drive-note', '', true, true], ['line-note', '', true, true]], 'empty live notes: in the tree, unseen');
    await command(page, 'ROVAKE00.GAM 40000');
    await waitForStatus(page, 'Waiting for a key');
    assertEqual(await outcome(page), 'Error: Overflow. The level must be a number from 1 to 69. Press any key, or tap the screen.',
      'the status at the key prompt');
    const read = await page.evaluate(() => [...document.querySelectorAll('#screen > div')].map(row =>
      [...row.querySelectorAll('span')].filter(span => !span.closest('[aria-hidden=true]')).map(span => span.textContent).join('')));
    const shown = await readScreen(page);
    assertEqual(read, shown.rows, 'the rows as they are read');
    assertEqual(Math.min(...shown.widths), 80, 'the rows as they are shown');
    await page.press('x');
    await waitForStatus(page, 'Exit status 255');
  },

  // The usage text's status names the cause the line shows, in the order the tool checks it;
  // a wildcard's "Bad file name" says why.
  async usage_text_says_why(page) {
    const lines = [
      ['SAVE01.GAM 5', 'The name must begin with ROVAKE: SAVE01.GAM does not.'],
      ['ROVAKE00.DAT 5', 'The name must end with .GAM: ROVAKE00.DAT does not.'],
      ['ROVAKE00.GAM 70', 'The level must be a number from 1 to 69: "70" is not.'],
      ['rovake00.gam abc', 'The level must be a number from 1 to 69: "abc" is not.'],
      ['ROVAKE00', 'The name must end with .GAM: ROVAKE00 does not. The level is missing: type a blank and a level from 1 to 69 after the name.'],
      ['ROVAKE00.GAM', 'The level is missing: type a blank and a level from 1 to 69 after the name.'],
      ['C:\\ROVAKE00.GAM 5', 'Type the file\'s name alone, with no drive or folder in front: ROVAKE00.GAM.'],
      ['SAVES/ROVAKE00.GAM 5', 'Type the file\'s name alone, with no drive or folder in front: ROVAKE00.GAM.'],
      ['*.GAM 5', '*.GAM has a wildcard (* or ?), which names no one file: type the name as drive C: lists it.'],
    ];
    for (const [line, cause] of lines) {
      await command(page, line);
      await waitForStatus(page, 'Exit status 0');
      assertEqual(await outcome(page), 'Usage text shown: nothing was changed. ' + cause, `after ${line}`);
      await page.evaluate(() => { document.getElementById('exit-status').textContent = ''; });
    }
    await command(page, 'ROVAKE*.GAM 5');
    await waitForStatus(page, 'Waiting for a key');
    await page.press('x');
    await waitForStatus(page, 'Exit status 255');
    assertEqual(await outcome(page), 'Error: Bad file name. A name with a wildcard (* or ?) names no one file: ' +
      'type the name as drive C: lists it. The report is on the screen. No file was changed.', 'after ROVAKE*.GAM 5');
  },

  // A row's Use name puts its DOS name and a blank after the prompt, with the focus at the
  // end: the level is all that is left to type.
  async use_name_from_a_row(page) {
    await drop(page, {'ROVAKE00 (1).GAM': SAVE});
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 1);
    await page.type('#command', 'X', {replace: true});
    await page.click('[aria-label="Use name ROVAKE~1.GAM"]');
    assertEqual(await page.evaluate(() => {
      const line = document.getElementById('command');
      return [line.value, document.activeElement === line, line.selectionStart, line.selectionEnd];
    }), ['ROVAKE~1.GAM ', true, 13, 13], 'the command line');
    await page.type('#command', '9');
    await page.press('Enter');
    await waitForStatus(page, 'Exit status 0');
    if (!(await outcome(page)).startsWith('Patched: ROVAKE~1.GAM now holds level 9')) throw new Error('outcome: ' + await outcome(page));
  },

  // Made names of saves keep ROVAKE and .GAM, one for each of 500 files of one name a browser
  // numbered; case twins each show the user's name beside the DOS name, and each DOS name typed
  // patches its own row's file.
  async made_names_the_tool_takes(page) {
    const numbered = Object.fromEntries(Array.from({length: 500}, (_, i) => [`ROVAKE00 (${i + 1}).GAM`, SAVE]));
    await drop(page, numbered);
    await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 500);
    const names = (await listing(page)).map(([row]) => row.split(' ')[0]);
    const unusable = names.filter(n => !/^ROVAKE..\.GAM$/.test(n));
    assertEqual([unusable, new Set(names).size], [[], 500], 'made names the program takes, all different');
    for (const userName of ['ROVAKE00 (10).GAM', 'ROVAKE00 (500).GAM']) {
      const dosName = await page.evaluate(n => [...document.querySelectorAll('#files tbody tr')]
        .find(r => r.cells[0].textContent.endsWith(`from “${n}”`)).cells[0].firstChild.textContent, userName);
      await command(page, `${dosName} 9`);
      await waitForStatus(page, 'Exit status 0');
      const changed = (await page.evaluate(() => window.tierfix.pc.drive.files()
        .filter(({node}) => node.state).map(({node}) => node.userName)));
      assertEqual(changed, [userName], `the file patched under ${dosName}`);
      await page.evaluate(() => window.tierfix.pc.drive.files().forEach(({node}) => { node.state = ''; }));
    }
    for (const order of [['rovake00.gam', 'ROVAKE00.GAM'], ['ROVAKE00.GAM', 'rovake00.gam']]) {
      await page.evaluate(() => window.tierfix.reset());
      await drop(page, Object.fromEntries(order.map(n => [n, patched(SAVE, n === 'ROVAKE00.GAM' ? 7 : 3)])));
      await page.waitFor(() => document.querySelectorAll('#files tbody tr').length === 2);
      assertEqual((await listing(page)).map(([row]) => row), ['ROVAKE00.GAM', 'ROVAKE~1.GAM from “rovake00.gam”'], `rows of ${order}`);
      await command(page, 'ROVAKE00.GAM 9');
      await waitForStatus(page, 'Exit status 0');
      if (!(await outcome(page)).startsWith('Patched: ROVAKE00.GAM now holds level 9, in place of level 7.')) {
        throw new Error(`${order}: ` + await outcome(page));
      }
    }
  },

  // A property, on names drawn as browsers give them (case twins, characters beyond ASCII and
  // beyond code page 437, blanks, long names, the numbered copies of a second download): each
  // row shows the user's name where its DOS name differs, and the DOS name typed patches that
  // row's file and no other, or is refused and changes nothing. Drawn from a fixed seed, so a
  // failure comes again.
  async typed_dos_name_patches_its_row(page) {
    let seed = 20270103;
    const random = n => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
    const pick = list => list[random(list.length)];
    const PIECES = ['ROVAKE', 'rovake', 'Rovake', '00', '01', '7', ' (1)', ' (10)', '~1', 'é', 'ü', '€', 'テ', '😀', ' ', '.',
      '-copy', 'x'.repeat(40), '_', '\u00a0', '+', ';', '[1]'];
    const ENDINGS = ['.GAM', '.gam', '.Gam', '.GAM ', '.GAM.bak', '', '.txt'];
    const SEEDS = ['ROVAKE00.GAM', 'rovake00.gam', 'Rovake00.GAM', 'ROVAKE00 (1).GAM', 'ROVAKE00 (10).GAM', 'ROVAKE~1.GAM'];
    for (let round = 0; round < 4; round++) {
      const names = new Set(round === 0 ? SEEDS : []);
      while (names.size < 12) {
        let name = '';
        for (let i = 1 + random(4); i > 0; i--) name += pick(PIECES);
        names.add(name + pick(ENDINGS));
      }
      const levels = [...names].map((_, i) => i + 20);
      await page.evaluate(() => window.tierfix.reset());
      await drop(page, Object.fromEntries([...names].map((n, i) => [n, patched(SAVE, levels[i])])));
      await page.waitFor(n => document.querySelectorAll('#files tbody tr').length === n, names.size);
      // Each row's DOS name as it shows it, which is what a player types.
      const rows = await page.evaluate(() => {
        const cells = [...document.querySelectorAll('#files tbody tr')].map(r => r.cells[0].firstChild.textContent);
        return window.tierfix.pc.drive.files().map(({path, node}, i) => ({path, dosName: cells[i], userName: node.userName}));
      });
      const shown = (await listing(page)).map(([row]) => row);
      assertEqual(shown, rows.map(({dosName, userName}) => userName === dosName ? dosName : `${dosName} from “${userName}”`),
        `round ${round}: each row with the user's name where it differs`);
      for (const {path: file, dosName, userName} of rows) {
        const before = await page.evaluate(() => window.tierfix.files());
        await insertLine(page, `${dosName} 5`);
        await page.press('Enter');
        await page.waitFor(() => /^Exit status /.test(document.getElementById('exit-status').textContent) ||
          document.getElementById('exit-status').textContent === 'Waiting for a key');
        if (await status(page) === 'Waiting for a key') await page.press('x');
        await page.waitFor(() => /^Exit status /.test(document.getElementById('exit-status').textContent));
        const after = await page.evaluate(() => window.tierfix.files());
        const changed = after.filter(f => JSON.stringify(f) !== JSON.stringify(before.find(b => b.path === f.path))).map(f => f.path);
        const takes = /^ROVAKE.*\.GAM$/.test(dosName);
        assertEqual(changed, takes ? [file] : [], `round ${round}: ${dosName} 5 (the file "${userName}") changed`);
        await page.evaluate(() => { document.getElementById('exit-status').textContent = ''; });
      }
    }
  },

  // Under prefers-reduced-motion the cursor does not blink.
  still_cursor: needing('media', async page => {
    await page.emulateMedia('prefers-reduced-motion', 'reduce');
    assertEqual(await page.evaluate(() => getComputedStyle(document.querySelector('#screen .cursor')).animationName), 'none',
      'the cursor\'s animation');
  }),

  // With the text spacing of WCAG 1.4.12 set by the user, every cell of a full row can still
  // be seen: the screen scrolls, nothing is cut off.
  async text_spacing(page) {
    await insertLine(page, 'X'.repeat(78));
    await page.press('Enter');
    await waitForStatus(page, 'Exit status 0');
    const cut = await page.evaluate(() => {
      const style = document.head.appendChild(document.createElement('style'));
      style.textContent = '* { line-height: 1.5 !important; letter-spacing: .12em !important; word-spacing: .16em !important; }' +
        ' p { margin-bottom: 2em !important; }';
      const screen = document.getElementById('screen');
      const reach = getComputedStyle(screen).overflowX === 'hidden' ? screen.clientWidth : screen.scrollWidth;
      const left = screen.getBoundingClientRect().left;
      return [...screen.querySelectorAll('div')].filter(row => {
        const last = row.lastElementChild.getBoundingClientRect();
        return last.right - left > reach + 1;
      }).length;
    });
    assertEqual(cut, 0, 'rows cut off');
  },

  // In a window 320 px wide nothing is wider than the page's view: the file chooser, the
  // table, the controls.
  async narrow_window_fits(page, folder) {
    await page.resize(320, 640);
    await choose(page, folder, 'ROVAKE00.GAM', SAVE);
    const fit = await page.evaluate(() => {
      const view = document.documentElement.clientWidth;
      const wide = [...document.querySelectorAll('main *')].filter(e => e.getClientRects().length && e.getBoundingClientRect().right > view);
      return {view, page: document.documentElement.scrollWidth,
        wide: wide.map(e => `${e.id || e.tagName} ${Math.round(e.getBoundingClientRect().right)}`)};
    });
    if (fit.page > fit.view || fit.wide.length) throw new Error('wider than the view: ' + JSON.stringify(fit));
  },

  // On four phones, with Large text and 50 rows, the status line is in view after a run and
  // at the key prompt, taller than the phone's screen though the screen is.
  status_in_view_on_phones: onPhone('iPhone 13', async (page, folder, {open, pageFile}) => {
    await page.evaluate(() => window.scrollTo(0, 0));
    for (const phone of PHONES) {
      const other = await open(pageFile, {phone});  // a page in front, where the taps go
      await choose(other, folder, 'ROVAKE00.GAM', SAVE);
      await other.tap('#large-text');
      await other.select('[aria-label="Screen rows"]', '50');
      for (const [line, waitFor] of [['ROVAKE00.GAM 40000', 'Waiting for a key'], ['ROVAKE00.GAM 5', 'Exit status 0']]) {
        await other.evaluate(() => window.scrollTo(0, 0));
        await tapCommand(other, line);
        await waitForStatus(other, waitFor);
        assertEqual((await onScreen(other, ['#status'])).out, [], `${phone}: the status after ${line}`);
        if (waitFor === 'Waiting for a key') {
          await other.press('x');
          await waitForStatus(other, 'Exit status 255');
          assertEqual((await onScreen(other, ['#status'])).out, [], `${phone}: the status after the key`);
        }
      }
    }
  }),
};

// Makes one check in a new page and a folder of its own; gives what went wrong, or null. The
// check gets `picture` and `open(file, options)`, which opens another page (of another file,
// or an http: URL) that is closed after the check and whose requests and errors are the
// check's own business.
async function makeCheck(browser, pageFile, check, picture) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tierfix-page-'));
  let page = null;
  const others = [];
  const open = async (file, options) => {
    const other = canOf(browser.engine).onePage ? await openPage(browser.engine, file, options) : await browser.openPage(file, options);
    others.push(other);
    return other;
  };
  try {
    page = await browser.openPage(pageFile, {phone: check.phone});
    await check(page, folder, {picture, open, pageFile});
    const requests = await page.requests();
    if (requests.length) throw new Error('the page made requests: ' + requests.join(', '));
    const errors = await page.errors();
    if (errors.length) throw new Error('errors on the page: ' + errors.join('; '));
    return null;
  } catch (e) {
    return e.message;
  } finally {
    for (const other of others) await other.close().catch(() => {});
    if (page) await page.close().catch(() => {});
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function main() {
  const [engine, pageFile, picture] = process.argv.slice(2);
  if (!ENGINES.includes(engine) || !pageFile) {
    console.error(`usage: node page_user.js ${ENGINES.join('|')} TIERFIX_HTML [PICTURE.png]`);
    process.exit(2);
  }
  const browser = await openBrowser(engine);
  let passed = 0, failed = 0, skipped = 0;
  // TIERFIX_PAGE_CHECKS, a regular expression, picks checks by name while one works on them.
  const picked = new RegExp(process.env.TIERFIX_PAGE_CHECKS || '');
  for (const [name, check] of Object.entries(CHECKS)) {
    if (!picked.test(name)) continue;
    if (check.needs && !canOf(engine)[check.needs]) {
      skipped++;
      console.log(`SKIP ${name}: ${engine} cannot ${check.phone ? 'emulate a phone' : check.needs}`);
      continue;
    }
    // A check during which the browser's own page process crashed (WebKitGTK's, now and then
    // on a loaded machine) is made once more in a new page: that failure is the browser's.
    for (let attempt = 1; ; attempt++) {
      const crashesBefore = browser.crashes();
      const problem = await makeCheck(browser, pageFile, check, picture);
      if (problem === null) {
        passed++;
        console.log(`PASS ${name}`);
      } else if (attempt === 1 && browser.crashes() > crashesBefore) {
        console.log(`AGAIN ${name}: the browser's page process crashed (${problem})`);
        continue;
      } else {
        failed++;
        console.log(`FAIL ${name}: ${problem}`);
      }
      break;
    }
  }
  await browser.close();
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
