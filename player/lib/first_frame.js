'use strict';
// Whether all of a movie's code runs in its first frame, so that once that frame has run it can
// trace nothing more and its player need not wait for it to be quiet. That is so only when the
// movie has one frame, nothing but plain tags (no sprites, buttons, placed clips with events,
// init actions), and its frame's actions define no function (nothing the player could call
// later: a handler, a listener's method, an interval), fetch no URL and load no other movie.
// Anything this does not know answers false.
const zlib = require('node:zlib');

// Tags that carry no code: End, ShowFrame, shapes, bitmaps, fonts and texts, sounds,
// SetBackgroundColor, ExportAssets, ScriptLimits, FileAttributes, Metadata.
const PLAIN_TAGS = new Set([0, 1, 2, 6, 8, 9, 10, 11, 13, 14, 20, 21, 22, 32, 33, 35, 36, 37, 48, 56, 62, 65, 69, 73, 75, 77, 83, 88, 90]);
const DO_ACTION = 12;
// DefineFunction, DefineFunction2, GetURL, GetURL2.
const LATER_ACTIONS = new Set([0x9b, 0x8e, 0x83, 0x9a]);
// Method names that bring in other movies or call back later.
const LATER_NAMES = ['loadMovie', 'loadClip', 'setInterval', 'setTimeout'].map((name) => Buffer.from(name, 'latin1'));

// The movie's body after its 8-byte header, or null when it cannot be read here.
function movieBody(bytes) {
  if (bytes.length < 8) return null;
  const signature = bytes.toString('latin1', 0, 3);
  if (signature === 'FWS') return bytes.subarray(8);
  if (signature !== 'CWS') return null;
  try {
    return zlib.inflateSync(bytes.subarray(8));
  } catch {
    return null;
  }
}

// Whether an action list calls nothing back later (see above).
function plainActions(code) {
  if (LATER_NAMES.some((name) => code.includes(name))) return false;
  for (let at = 0; at < code.length; ) {
    const action = code[at];
    if (LATER_ACTIONS.has(action)) return false;
    if (action < 0x80) {
      at += 1;
      continue;
    }
    if (at + 3 > code.length) return false;
    at += 3 + code.readUInt16LE(at + 1);
  }
  return true;
}

function codeOnlyInFirstFrame(bytes) {
  const body = movieBody(bytes);
  if (!body || body.length < 1) return false;
  const rectBytes = Math.ceil((5 + 4 * (body[0] >> 3)) / 8);
  let at = rectBytes + 4;
  if (at > body.length || body.readUInt16LE(rectBytes + 2) !== 1) return false;
  while (at + 2 <= body.length) {
    const header = body.readUInt16LE(at);
    const code = header >> 6;
    let length = header & 0x3f;
    at += 2;
    if (length === 0x3f) {
      if (at + 4 > body.length) return false;
      length = body.readUInt32LE(at);
      at += 4;
    }
    if (at + length > body.length) return false;
    if (code === 0) return true;
    if (code === DO_ACTION) {
      if (!plainActions(body.subarray(at, at + length))) return false;
    } else if (!PLAIN_TAGS.has(code)) return false;
    at += length;
  }
  return false;
}

module.exports = { codeOnlyInFirstFrame };
