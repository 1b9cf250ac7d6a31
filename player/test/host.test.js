'use strict';
// The host page itself, in the browser the player starts.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Player } = require('../lib/player');

// Ruffle closes a player's audio context when the player goes, and the host closes it too:
// a second close must answer as the first did, not be refused (a refusal nobody waited for was
// reported as an error of the page, on the movie that played next).
test('an audio context closed twice is no error', async () => {
  const player = await Player.launch({ jobs: 1 });
  try {
    const page = await player.acquirePage();
    const states = await page.page.evaluate(async () => {
      const context = new AudioContext();
      const first = context.close();
      const second = context.close();
      await Promise.all([first, second]);
      await context.close();
      return context.state;
    });
    assert.equal(states, 'closed');
    await player.releasePage(page, true);
  } finally {
    await player.close();
  }
});
