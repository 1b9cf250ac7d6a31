'use strict';
// Reads the 8-bit RGB and RGBA PNG files that Chromium writes as screenshots.
//
//   node png.js FILE.png X Y [X Y]...   prints the colour at each point as RRGGBB, one a line
//                                       ("none" outside the picture)
const fs = require('node:fs');
const zlib = require('node:zlib');

// The picture's RGB pixels: {width, height, rgb: 3 bytes a pixel, rows top first}.
function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      const colourType = body[9];
      if (depth !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error(`unsupported PNG (depth ${depth}, colour type ${colourType}, interlace ${body[12]})`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, rgb };
}

// The colour at (x, y) as "RRGGBB", or null outside the picture.
function pixel(image, x, y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return null;
  return image.rgb.readUIntBE((y * image.width + x) * 3, 3).toString(16).toUpperCase().padStart(6, '0');
}

module.exports = { decodePng, pixel };

if (require.main === module) {
  const [file, ...coordinates] = process.argv.slice(2);
  const image = decodePng(fs.readFileSync(file));
  for (let i = 0; i + 1 < coordinates.length; i += 2) {
    process.stdout.write(`${pixel(image, Number(coordinates[i]), Number(coordinates[i + 1])) || 'none'}\n`);
  }
}
