'use strict';
// How long a movie plays unless told otherwise, and what draws it.
module.exports = {
  DEFAULT_MS: 2000, // at most this long
  DEFAULT_QUIET_MS: 500, // or until it has traced nothing for this long after its first frame
  LOAD_MS: 15000, // a movie that has not loaded after this long is an error
  RENDERER: 'auto', // Ruffle's renderer for every movie unless one is asked for: its own order
};
