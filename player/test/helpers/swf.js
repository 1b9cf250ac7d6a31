'use strict';
// A tiny SWF writer for the player's tests: one-frame AVM1 movies built from a list of actions,
// so the player can be tested without the compiler.
const zlib = require('node:zlib');

const TAG_END = 0;
const TAG_SHOW_FRAME = 1;
const TAG_SET_BACKGROUND_COLOR = 9;
const TAG_DO_ACTION = 12;
const TAG_FILE_ATTRIBUTES = 69;

function u16(n) {
  const b = Buffer.alloc(2);
  b.writeUInt16LE(n);
  return b;
}

function u32(n) {
  const b = Buffer.alloc(4);
  b.writeUInt32LE(n);
  return b;
}

// The actions the tests need, each as its encoded bytes.
const actions = {
  pushString(text) {
    const body = Buffer.concat([Buffer.from([0x00]), Buffer.from(text, 'utf8'), Buffer.from([0x00])]);
    return Buffer.concat([Buffer.from([0x96]), u16(body.length), body]);
  },
  trace: () => Buffer.from([0x26]),
  throw: () => Buffer.from([0x2a]),
  stop: () => Buffer.from([0x07]),
  end: () => Buffer.from([0x00]),
};

function tag(code, body) {
  if (body.length < 0x3f) return Buffer.concat([u16((code << 6) | body.length), body]);
  return Buffer.concat([u16((code << 6) | 0x3f), u32(body.length), body]);
}

// A RECT record from 0,0 to width,height pixels (twips inside), with the bit count the values need.
function rect(width, height) {
  const values = [0, width * 20, 0, height * 20];
  const nbits = Math.max(...values.map((v) => v.toString(2).length)) + 1;
  let bits = nbits.toString(2).padStart(5, '0');
  for (const v of values) bits += v.toString(2).padStart(nbits, '0');
  bits = bits.padEnd(Math.ceil(bits.length / 8) * 8, '0');
  const out = Buffer.alloc(bits.length / 8);
  for (let i = 0; i < out.length; i++) out[i] = parseInt(bits.slice(i * 8, i * 8 + 8), 2);
  return out;
}

// The code that traces each of the given lines in order.
function traceCode(lines) {
  return Buffer.concat(lines.flatMap((line) => [actions.pushString(line), actions.trace()]));
}

// A version 9 movie of one frame whose DoAction runs `code` (an End action is appended).
function buildMovie({
  code = Buffer.alloc(0),
  traces,
  compressed = false,
  width = 800,
  height = 600,
  background = [0xff, 0xff, 0xff],
  frameRate = 32,
} = {}) {
  const program = traces ? traceCode(traces) : code;
  const body = Buffer.concat([
    rect(width, height),
    u16(frameRate << 8),
    u16(1),
    tag(TAG_FILE_ATTRIBUTES, u32(0)),
    tag(TAG_SET_BACKGROUND_COLOR, Buffer.from(background)),
    tag(TAG_DO_ACTION, Buffer.concat([program, actions.end()])),
    tag(TAG_SHOW_FRAME, Buffer.alloc(0)),
    tag(TAG_END, Buffer.alloc(0)),
  ]);
  const length = u32(8 + body.length);
  if (compressed) return Buffer.concat([Buffer.from('CWS'), Buffer.from([9]), length, zlib.deflateSync(body)]);
  return Buffer.concat([Buffer.from('FWS'), Buffer.from([9]), length, body]);
}

module.exports = { actions, buildMovie, traceCode };
