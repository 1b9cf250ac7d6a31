'use strict';
// play.js with one movie: traces on stdout, faults on stderr with a non-zero status.
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { actions, buildMovie } = require('./helpers/swf');
const { readPng } = require('./helpers/png');
const { runPlay, scratchDir, writeMovie } = require('./helpers/run');

const dir = scratchDir();
const hello = buildMovie({ traces: ['hello'] });
const jumpToSelf = Buffer.from([0x99, 0x02, 0x00, 0xfb, 0xff]); // Jump -5: the jump itself, forever

// Counts i from 0 to `n` in a loop: some time spent in the frame's code between two traces.
function countTo(n) {
  const pushCounter = Buffer.from([0x96, 0x03, 0x00, 0x00, 0x69, 0x00]); // Push "i"
  const pushInt = (value) => {
    const bytes = Buffer.from([0x96, 0x05, 0x00, 0x07, 0, 0, 0, 0]);
    bytes.writeInt32LE(value, 4);
    return bytes;
  };
  const branch = (code, offset) => {
    const bytes = Buffer.from([code, 0x02, 0x00, 0, 0]);
    bytes.writeInt16LE(offset, 3);
    return bytes;
  };
  // i := i + 1 (Push "i", Push "i", GetVariable, Increment, SetVariable), then back to the test.
  const step = Buffer.concat([pushCounter, pushCounter, Buffer.from([0x1c, 0x50, 0x1d])]);
  // while i < n (Push "i", GetVariable, Push n, Less2, Not, If past the step).
  const test = Buffer.concat([pushCounter, Buffer.from([0x1c]), pushInt(n), Buffer.from([0x48, 0x12]), branch(0x9d, step.length + 5)]);
  const back = branch(0x99, -(test.length + step.length + 5));
  return Buffer.concat([pushCounter, pushInt(0), Buffer.from([0x1d]), test, step, back]);
}

const cases = [
  { name: 'an uncompressed movie traces hello', bytes: hello, stdout: 'hello\n', status: 0 },
  {
    name: 'a compressed movie traces two lines in order',
    bytes: buildMovie({ traces: ['one', 'two'], compressed: true }),
    stdout: 'one\ntwo\n',
    status: 0,
  },
  {
    name: 'every line of a first frame that works a while between its traces',
    bytes: buildMovie({
      code: Buffer.concat([actions.pushString('first'), actions.trace(), countTo(200000), actions.pushString('last'), actions.trace()]),
    }),
    stdout: 'first\nlast\n',
    status: 0,
  },
  {
    name: 'traces keep non-ASCII text',
    bytes: buildMovie({ traces: ['grüße ✓', 'tab\there'] }),
    stdout: 'grüße ✓\ntab\there\n',
    status: 0,
  },
  {
    name: 'an uncaught AVM1 error is an error after the traces before it',
    bytes: buildMovie({
      code: Buffer.concat([actions.pushString('before'), actions.trace(), actions.pushString('boom'), actions.throw()]),
    }),
    stdout: 'before\n',
    status: 1,
    stderr: /error: .*Uncaught AVM1 error.*boom/,
  },
  {
    name: 'a truncated movie is an error',
    bytes: hello.subarray(0, hello.length - 12),
    stdout: '',
    status: 1,
    stderr: /error: .*corrupt/,
  },
  { name: 'an empty file is not a movie', bytes: Buffer.alloc(0), stdout: '', status: 1, stderr: /error: .*Not a valid swf/ },
  {
    name: 'a script that never ends is stopped with an error',
    bytes: buildMovie({ code: jumpToSelf }),
    args: ['--ms', '1000'],
    stdout: '',
    status: 1,
    stderr: /error: .*taken too long/,
  },
  {
    name: 'a screenshot that cannot be saved is an error after the traces',
    bytes: hello,
    args: ['--screenshot', path.join(__filename, 'shot.png')], // a folder that is a file
    stdout: 'hello\n',
    status: 1,
    stderr: /error: cannot save the screenshot /,
  },
];

describe('playing one movie', { concurrency: 4 }, () => {
  for (const c of cases) {
    test(c.name, async () => {
      const movie = writeMovie(dir, `${c.name.replace(/\W+/g, '-')}.swf`, c.bytes);
      const result = await runPlay([movie, ...(c.args || [])]);
      assert.equal(result.stdout, c.stdout);
      assert.equal(result.status, c.status, result.stderr);
      if (c.stderr) assert.match(result.stderr, c.stderr);
      else assert.equal(result.stderr, '');
    });
  }
});

test('a missing movie is an error', async () => {
  const result = await runPlay([path.join(dir, 'no such movie.swf')]);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /error: cannot read movie .*no such movie\.swf/);
});

test('a movie whose name starts with a dash follows --', async () => {
  writeMovie(dir, '-dash.swf', hello);
  const result = await runPlay(['--ms', '3000', '--', '-dash.swf'], { cwd: dir });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, 'hello\n');
});

test('a missing Chromium is reported as such', async () => {
  const movie = writeMovie(dir, 'no-browser.swf', hello);
  const result = await runPlay([movie], { env: { CHROMIUM: path.join(dir, 'no-chromium') } });
  assert.equal(result.status, 2);
  assert.match(result.stderr, /error: Chromium not found at .*no-chromium/);
});

const usageCases = [
  { name: 'no movie', args: [] },
  { name: 'two movies', args: ['a.swf', 'b.swf'] },
  { name: 'a bad --ms', args: ['a.swf', '--ms', 'soon'] },
  { name: 'a missing --screenshot file', args: ['a.swf', '--screenshot'] },
  { name: 'an unknown option', args: ['a.swf', '--fast'] },
  { name: 'an unknown --renderer', args: ['a.swf', '--renderer', 'svg'] },
  { name: '--renderer in a batch', args: ['--batch', '-', '--renderer', 'webgl'] },
];

describe('usage errors', { concurrency: true }, () => {
  for (const c of usageCases) {
    test(c.name, async () => {
      const result = await runPlay(c.args);
      assert.equal(result.status, 2);
      assert.match(result.stderr, /usage: play\.js/);
    });
  }
});

test('--screenshot saves the stage at the movie size', async () => {
  const movie = writeMovie(dir, 'red.swf', buildMovie({ traces: ['shown'], width: 320, height: 200, background: [0xcc, 0x22, 0x11] }));
  const shot = path.join(dir, 'shot of red.png');
  const result = await runPlay([movie, '--screenshot', shot]);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, 'shown\n');
  const png = readPng(fs.readFileSync(shot));
  assert.deepEqual([png.width, png.height], [320, 200]);
  for (const [x, y] of [[0, 0], [319, 0], [0, 199], [319, 199], [160, 100]]) {
    assert.deepEqual(png.pixel(x, y), [0xcc, 0x22, 0x11], `pixel ${x},${y}`);
  }
});

test('--screenshot of a movie that does not load is an error', async () => {
  const movie = writeMovie(dir, 'empty-for-shot.swf', Buffer.alloc(0));
  const shot = path.join(dir, 'never.png');
  const result = await runPlay([movie, '--screenshot', shot]);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /no screenshot taken/);
  assert.equal(fs.existsSync(shot), false);
});
