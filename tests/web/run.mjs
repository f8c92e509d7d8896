// Runs every browser test (tests/web/**/*.test.mjs) with node's test runner,
// one file after another: they share two cores with everything else.

import { spawnSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { root } from './harness.mjs';

/** @param {string} folder @returns {string[]} */
function testsUnder(folder) {
    return readdirSync(folder)
        .sort()
        .flatMap((entry) => {
            const path = join(folder, entry);
            if (statSync(path).isDirectory()) return testsUnder(path);
            return entry.endsWith('.test.mjs') ? [relative(root, path)] : [];
        });
}

const files = testsUnder(join(root, 'tests', 'web'));
if (files.length === 0) {
    console.error('no browser tests found under tests/web');
    process.exit(1);
}
let failed = false;
for (const file of files) {
    const run = spawnSync(process.execPath, ['--test', file], { cwd: root, stdio: 'inherit' });
    failed ||= run.status !== 0;
}
process.exit(failed ? 1 : 0);
