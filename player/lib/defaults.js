'use strict';
// How long a movie plays unless told otherwise.
module.exports = {
  DEFAULT_MS: 2000, // at most this long
  DEFAULT_QUIET_MS: 500, // or until it has traced nothing for this long after its first frame
  LOAD_MS: 15000, // a movie that has not loaded after this long is an error
};
