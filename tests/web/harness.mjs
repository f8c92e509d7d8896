// What every browser test needs: the built site served on a free port and
// Debian's Chromium driven by playwright-core, each test in a fresh profile,
// every console error and uncaught exception of its pages collected.
//   NERUMBO_SITE   the built site (default build-web/site)
//   CHROMIUM       the browser (default /usr/bin/chromium)
//   NERUMBO_CLI    the desktop program (default: build-tests/, then build/)

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../../web/tools/serve.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = resolve(process.env.NERUMBO_SITE ?? join(root, 'build-web', 'site'));

/** Flags that keep a test browser quiet, offline-capable and reproducible. */
export const chromiumFlags = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

/**
 * Serves the site and starts the browser; `close()` ends both.
 * @returns {Promise<{url: string, browser: import('playwright-core').Browser, stopServer: () => Promise<void>, close: () => Promise<void>}>}
 */
export async function start() {
    if (!existsSync(join(site, 'index.html')))
        throw new Error(`no site in ${site}: build it first (bash scripts/web.sh --build-only)`);
    const { server, url } = await serve(site, 0);
    const stopServer = () =>
        new Promise((/** @type {(value: void) => void} */ done) => {
            server.closeAllConnections();
            server.close(() => done());
        });
    const browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        args: chromiumFlags,
    });
    return {
        url,
        browser,
        stopServer,
        close: async () => {
            await browser.close();
            if (server.listening) await stopServer();
        },
    };
}

/**
 * A page whose console errors and uncaught exceptions land in `errors`.
 * @param {import('playwright-core').BrowserContext} context
 */
export async function watchedPage(context) {
    const page = await context.newPage();
    /** @type {string[]} */
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') errors.push(`console: ${message.text()}`);
    });
    page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
    return { page, errors };
}

/** The desktop program, whose command line writes the files the browser opens. */
export function desktopProgram() {
    const found = [
        process.env.NERUMBO_CLI,
        join(root, 'build-tests', 'app', 'nerumbo'),
        join(root, 'build', 'app', 'nerumbo'),
    ].find((path) => path && existsSync(path));
    assert.ok(found, 'the desktop program is not built: set NERUMBO_CLI or build it');
    // Absolute, since tests run it from a scratch folder of their own.
    return resolve(/** @type {string} */ (found));
}
