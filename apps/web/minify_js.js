// Shortens the linked game.js for the download: Terser renames the script's
// own variables and functions and drops dead code (about a quarter of its
// gzip size). `Module` keeps its name: the page sets it up before the script
// runs, and the page, its tests and the benchmark reach the game through it.
// Usage: node minify_js.js IN.js OUT.js   (Debian's node-terser on NODE_PATH)
'use strict';
const fs = require('fs');
const terser = require('terser');

async function main() {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) throw new Error('usage: node minify_js.js IN.js OUT.js');
  const result = await terser.minify(fs.readFileSync(input, 'utf8'), {
    toplevel: true,
    mangle: { toplevel: true, reserved: ['Module'] },
    compress: { passes: 2 },
  });
  fs.writeFileSync(output, result.code);
}

main().catch((e) => {
  console.error('minify_js: ' + (e && e.message ? e.message : e));
  process.exit(1);
});
