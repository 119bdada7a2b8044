// Reads one IEEE 754 double per line as 16 hexadecimal digits of its bit pattern and prints
// String(x) for each: the reference text the converter's number text must match.
'use strict';
const lines = require('fs').readFileSync(0, 'utf8').split('\n');
const view = new DataView(new ArrayBuffer(8));
const out = [];
for (const line of lines) {
    if (line === '') continue;
    view.setBigUint64(0, BigInt('0x' + line));
    out.push(String(view.getFloat64(0)));
}
process.stdout.write(out.join('\n') + '\n');
