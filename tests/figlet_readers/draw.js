// Draws argv[3] with the FIGlet font file argv[2] through the npm figlet package;
// the layout of argv[4] ("default", "full", "fitted") and the load time on stderr.
const figlet = require('figlet');
const fs = require('fs');
const t0 = process.hrtime.bigint();
figlet.parseFont('exported', fs.readFileSync(process.argv[2], 'utf8'));
const t1 = process.hrtime.bigint();
const layout = process.argv[4] || 'default';
const text = figlet.textSync(process.argv[3], {font: 'exported', horizontalLayout: layout, width: 1000});
process.stdout.write(text + '\n');
process.stderr.write(`load ${Number(t1 - t0) / 1e6} ms\n`);
