// node web/tools/check-served.mjs URL [SECONDS [SITE_DIR]]: waits (60 s
// unless given) until the site answers at URL, then checks that the page and
// the core come back, and with SITE_DIR that the page is that build's (not
// another server's on the same port). Exit status 0 when they do.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [url, seconds = '60', site] = process.argv.slice(2);
if (!url) {
    console.error('usage: node web/tools/check-served.mjs URL [SECONDS [SITE_DIR]]');
    process.exit(2);
}
const deadline = Date.now() + Number(seconds) * 1000;

/** @param {string} path */
async function get(path) {
    const response = await fetch(new URL(path, url));
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    return response;
}

for (;;) {
    try {
        const page = await (await get('./')).text();
        if (!page.includes('id="Papiro"')) throw new Error('the page has no papyrus');
        if (site && page !== readFileSync(join(site, 'index.html'), 'utf8'))
            throw new Error(`the page is not the one in ${site}`);
        const wasm = await get('js/nerumbo-wasm.wasm');
        if (wasm.headers.get('content-type') !== 'application/wasm')
            throw new Error('the core is not served as WebAssembly');
        console.log(`served: ${url}`);
        process.exit(0);
    } catch (error) {
        if (Date.now() > deadline) {
            console.error(`not served at ${url}: ${error instanceof Error ? error.message : error}`);
            process.exit(1);
        }
        await new Promise((done) => setTimeout(done, 1000));
    }
}
