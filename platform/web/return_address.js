// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// __builtin_return_address for the tool's call sites: the byte offset in the WebAssembly
// module of the call that the browser's stack trace shows for the caller's frame. Frames
// of the page's own script are passed over.
mergeInto(LibraryManager.library, {
  emscripten_return_address__deps: [],
  emscripten_return_address: function(level) {
    var wasmFrames = new Error().stack.split('\n').filter(function(f) { return /\bwasm-function\[/.test(f); });
    var match = /\bwasm-function\[\d+\]:0x([0-9a-f]+)/.exec(wasmFrames[level + 1] || '');
    return match ? parseInt(match[1], 16) : 0;
  },
});
