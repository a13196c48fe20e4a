// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Runs one batch in DOSBox-X (WebAssembly, the JSPI build) with a host folder as drive C:,
// then writes drive C: back into that folder.
//
//   node --experimental-wasm-jspi --liftoff-only dosbox_x.js EMULATORS_DIST CONF DRIVE MARKER SECONDS
//
// CONF is the dosbox.conf text (its [autoexec] runs the batch); the batch ends by echoing
// MARKER, which DOSBox-X's console log shows: DOS EXIT does not stop the emulator. Exit
// status 0 once the drive is read back, 2 when MARKER did not come within SECONDS. (The
// log holds what programs wrote through DOS, to files as well, so it tells no screen.)
//
// The drive's file modes are obeyed: DOSBox-X's ATTRIB +R takes the write permission off
// the file, yet emscripten's file system ignores permissions unless told otherwise. So
// that this holds before the first program runs, the batch begins by echoing MARKER-START
// and waiting for a key (PAUSE), which is pressed once permissions are on.
"use strict";
const fs = require("fs");
const path = require("path");

const [dist, confPath, drive, marker, seconds] = process.argv.slice(2);

// Screenshots need it under Node; nothing here takes one, but the emulator's set-up may.
globalThis.ImageData = class ImageData {
  constructor(data, width, height) { Object.assign(this, { data, width, height }); }
};

function filesBelow(folder, prefix) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...filesBelow(full, prefix + entry.name + "/"));
    // A fresh array each: a Buffer may share Node's pool, whose other bytes would be copied too.
    else found.push({ path: prefix + entry.name, contents: new Uint8Array(fs.readFileSync(full)) });
  }
  return found;
}

async function readBack(ci, node, prefix, folder) {
  for (const child of node.nodes || []) {
    const target = path.join(folder, child.name);
    if (child.nodes) {
      fs.mkdirSync(target, { recursive: true });
      await readBack(ci, child, prefix + child.name + "/", target);
    } else {
      fs.writeFileSync(target, await ci.fsReadFile(prefix + child.name));
    }
  }
}

function findChild(node, name) {
  return (node.nodes || []).find((child) => child.name === name);
}

async function main() {
  require(path.join(dist, "emulators.js"));
  const emulators = globalThis.emulators;
  emulators.pathPrefix = dist.endsWith("/") ? dist : dist + "/";
  const files = [{ dosboxConf: fs.readFileSync(confPath, "latin1"), jsdosConf: { version: "8" } },
                 ...filesBelow(drive, "c/")];
  const ci = await emulators.dosboxXJspiDirect(files);
  let log = "";
  let started = false;
  const done = new Promise((resolve) => {
    ci.events().onStdout((text) => {
      log += text;
      if (!started && log.includes(marker + "-START")) {
        started = true;
        ci.transport.module.FS.ignorePermissions = false;  // emulators 8.4.2's emscripten module
        ci.simulateKeyPress(32);  // space
      }
      if (log.replace(marker + "-START", "").includes(marker)) resolve(true);
    });
    setTimeout(() => resolve(false), Number(seconds) * 1000);
  });
  const ended = await done;
  if (ended) {
    // Reading a name that does not exist breaks later reads of it: only listed names are read.
    const tree = await ci.fsTree();
    const c = findChild(tree, "c") || tree;
    fs.rmSync(drive, { recursive: true, force: true });
    fs.mkdirSync(drive, { recursive: true });
    await readBack(ci, c, "c/", drive);
  } else {
    process.stderr.write(log.slice(-2000));
  }
  try { await ci.exit(); } catch (e) { /* emscripten's ExitStatus under JSPI */ }
  process.exit(ended ? 0 : 2);
}

main().catch((e) => { process.stderr.write(String(e && e.stack || e) + "\n"); process.exit(1); });
