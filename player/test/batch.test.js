'use strict';
// play.js --batch: one browser for many movies, one JSON record per movie in list order.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { buildMovie } = require('./helpers/swf');
const { runPlay, scratchDir, writeMovie } = require('./helpers/run');

const dir = scratchDir();

function records(stdout) {
  return stdout
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => JSON.parse(line));
}

test('a batch of fifty movies gives every record in order', async () => {
  const list = [];
  const expected = [];
  for (let i = 0; i < 50; i++) {
    const traces = Array.from({ length: (i % 3) + 1 }, (_, k) => `movie ${i} line ${k}`);
    const movie = writeMovie(dir, `movie${i}.swf`, buildMovie({ traces, compressed: i % 2 === 1 }));
    list.push({ movie, ms: 3000 });
    expected.push({ movie, traces, errors: [] });
  }
  const listFile = path.join(dir, 'list.json');
  fs.writeFileSync(listFile, JSON.stringify(list));
  const result = await runPlay(['--batch', listFile]);
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(records(result.stdout), expected);
});

test('faulty movies give error records and the movies after them still play', async () => {
  const good = writeMovie(dir, 'good.swf', buildMovie({ traces: ['fine'] }));
  const empty = writeMovie(dir, 'empty.swf', Buffer.alloc(0));
  const hello = buildMovie({ traces: ['hello'] });
  const truncated = writeMovie(dir, 'truncated.swf', hello.subarray(0, hello.length - 12));
  const missing = path.join(dir, 'missing.swf');
  const list = [empty, good, truncated, missing, good].map((movie) => ({ movie, ms: 2000 }));
  const result = await runPlay(['--batch', '-', '--jobs', '1'], { input: JSON.stringify(list) });
  assert.equal(result.status, 1);
  const got = records(result.stdout);
  assert.deepEqual(got.map((r) => r.movie), [empty, good, truncated, missing, good]);
  assert.deepEqual(got.map((r) => r.errors.length > 0), [true, false, true, true, false]);
  assert.deepEqual(got[1].traces, ['fine']);
  assert.deepEqual(got[4].traces, ['fine']);
  assert.match(got[0].errors.join('\n'), /Not a valid swf/);
  assert.match(got[3].errors.join('\n'), /cannot read movie/);
});

test('a list of plain paths on stdin', async () => {
  const movie = writeMovie(dir, 'plain.swf', buildMovie({ traces: ['a', 'b'] }));
  const result = await runPlay(['--batch', '-'], { input: JSON.stringify([movie, movie]) });
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(records(result.stdout), [
    { movie, traces: ['a', 'b'], errors: [] },
    { movie, traces: ['a', 'b'], errors: [] },
  ]);
});

const badLists = [
  { name: 'not JSON', text: '[{"movie": ' },
  { name: 'not an array', text: '{"movie": "a.swf"}' },
  { name: 'an entry without a movie', text: '[{"ms": 100}]' },
  { name: 'a bad ms', text: '[{"movie": "a.swf", "ms": -1}]' },
];

for (const c of badLists) {
  test(`a batch list that is ${c.name} is a usage error`, async () => {
    const result = await runPlay(['--batch', '-'], { input: c.text });
    assert.equal(result.status, 2);
    assert.equal(result.stdout, '');
  });
}
