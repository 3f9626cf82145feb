#!/usr/bin/env node
// Turns a compiled SWF into the game's movie format: the same tags behind a "CFX" signature
// (zlib-compressed body) or "GFX" (uncompressed), keeping the version byte and the length.
//
//   node gfx.mjs IN.swf OUT [--uncompressed] [--version N]
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output, ...flags] = process.argv.slice(2);
const swf = fs.readFileSync(input);
const signature = swf.subarray(0, 3).toString('latin1');
let body;
if (signature === 'CWS') body = zlib.inflateSync(swf.subarray(8));
else if (signature === 'FWS') body = swf.subarray(8);
else throw new Error(`gfx: ${input} is not a zlib or plain SWF (signature ${JSON.stringify(signature)})`);

const version = flags.includes('--version') ? Number(flags[flags.indexOf('--version') + 1]) : swf[3];
if (swf[3] !== version) throw new Error(`gfx: ${input} has format version ${swf[3]}, expected ${version}`);
const header = Buffer.alloc(8);
header.write(flags.includes('--uncompressed') ? 'GFX' : 'CFX', 0, 'latin1');
header[3] = version;
header.writeUInt32LE(8 + body.length, 4); // the length always counts the uncompressed file
// A compressed input keeps its own zlib stream: the compiler's is as small as ours.
const payload = flags.includes('--uncompressed')
  ? body
  : signature === 'CWS' ? swf.subarray(8) : zlib.deflateSync(body, { level: 9 });
fs.writeFileSync(output, Buffer.concat([header, payload]));
