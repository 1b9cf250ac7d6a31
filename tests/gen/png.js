'use strict';
// The colours of the screenshots that Chromium writes (8-bit RGB or RGBA PNG files), read with
// the player's own test reader.
//
//   node png.js FILE.png X Y [X Y]...   prints the colour at each point as RRGGBB, one a line
//                                       ("none" outside the picture)
const fs = require('node:fs');
const path = require('node:path');
const { readPng } = require(path.join(__dirname, '..', '..', 'player', 'test', 'helpers', 'png.js'));

// The colour at (x, y) as "RRGGBB", or null outside the picture.
function pixel(image, x, y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return null;
  const [r, g, b] = image.pixel(x, y);
  return ((r << 16) | (g << 8) | b).toString(16).toUpperCase().padStart(6, '0');
}

module.exports = { readPng, pixel };

if (require.main === module) {
  const [file, ...coordinates] = process.argv.slice(2);
  const image = readPng(fs.readFileSync(file));
  for (let i = 0; i + 1 < coordinates.length; i += 2) {
    process.stdout.write(`${pixel(image, Number(coordinates[i]), Number(coordinates[i + 1])) || 'none'}\n`);
  }
}
