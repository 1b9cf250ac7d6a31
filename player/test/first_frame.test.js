'use strict';
// Which movies can trace nothing after their first frame (the player then does not wait for
// them to be quiet). The movies are written out byte for byte.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { codeOnlyInFirstFrame } = require('../lib/first_frame');

const hex = (text) => Buffer.from(text.replace(/\s+/g, ''), 'hex');

// FWS version 9; an empty RECT (one byte), 24 frames a second, `frames` frames; then the tags.
function movie(tags, frames = '0100') {
  const body = hex(`00 0018 ${frames} ${tags}`);
  const length = Buffer.alloc(4);
  length.writeUInt32LE(8 + body.length);
  return Buffer.concat([hex('465753 09'), length, body]);
}

// DoAction of Push "a", Trace, End; ShowFrame; End.
const TRACE = '0803 960300 0061 00 26 00';
const SHOW_END = '4000 0000';

const cases = [
  { name: 'a frame that traces', bytes: movie(`${TRACE} ${SHOW_END}`), expected: true },
  {
    name: 'a string holding the bytes of DefineFunction2 and GetURL2 is only a string',
    bytes: movie(`0803 960400 008E9A00 00 ${SHOW_END}`),
    expected: true,
  },
  {
    name: 'a bitmap, a background colour and an export beside the code',
    bytes: movie(`4302 112233 0709 0100 05 0100 0100 ${TRACE} 060E 0100 0100 6E00 ${SHOW_END}`),
    expected: true,
  },
  { name: 'two frames', bytes: movie(`${TRACE} ${SHOW_END}`, '0200'), expected: false },
  {
    name: 'a function defined (DefineFunction2: a handler the player may call)',
    bytes: movie(`0D03 8E0900 6600 0000 02 0000 0000 00 ${SHOW_END}`),
    expected: false,
  },
  { name: 'a function defined (DefineFunction)', bytes: movie(`0903 9B0500 00 0000 0000 00 ${SHOW_END}`), expected: false },
  { name: 'a URL fetched (GetURL2)', bytes: movie(`0B03 960300 0061 00 9A0100 40 00 ${SHOW_END}`), expected: false },
  {
    name: 'a movie loaded by name',
    bytes: movie(`1003 960B00 00 6C6F61644D6F766965 00 52 00 ${SHOW_END}`),
    expected: false,
  },
  { name: 'a sprite (tag 39)', bytes: movie(`C609 0100 0000 0000 ${SHOW_END}`), expected: false },
  { name: 'a tag cut short', bytes: movie('0803 9603'), expected: false },
  { name: 'no End tag', bytes: movie(TRACE), expected: false },
  { name: 'not a movie', bytes: hex('89504E470D0A1A0A'), expected: false },
];

test('the movies whose code all runs in the first frame', () => {
  for (const c of cases) assert.equal(codeOnlyInFirstFrame(c.bytes), c.expected, c.name);
});

test('a compressed movie is read through its zlib stream', () => {
  const plain = movie(`${TRACE} ${SHOW_END}`);
  const compressed = Buffer.concat([hex('435753 09'), plain.subarray(4, 8), zlib.deflateSync(plain.subarray(8))]);
  assert.equal(codeOnlyInFirstFrame(compressed), true);
  assert.equal(codeOnlyInFirstFrame(Buffer.concat([compressed.subarray(0, 8), hex('00FF00FF')])), false);
});
