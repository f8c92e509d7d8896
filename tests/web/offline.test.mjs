// After one visit the site works with the network cut: the page, the core,
// the texture and the glyph drawings all come from the service worker.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { start, watchedPage } from './harness.mjs';

test('a reload with the network cut still shows a working page', { timeout: 120000 }, async () => {
    const site = await start();
    try {
        const context = await site.browser.newContext();
        const { page, errors } = await watchedPage(context);
        await page.goto(site.url);
        // The worker copies the site once the page has loaded; wait until it
        // is in charge of the page.
        await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            if (!navigator.serviceWorker.controller)
                await new Promise((done) =>
                    navigator.serviceWorker.addEventListener('controllerchange', done, { once: true }),
                );
        });

        await site.stopServer();
        await context.setOffline(true);
        /** @type {string[]} */
        const network = [];
        page.on('requestfailed', (request) => network.push(`${request.url()}: ${request.failure()?.errorText}`));
        await page.reload();

        const working = await page.evaluate(async () => {
            const { loadCore } = await import('./js/core.mjs');
            const core = await loadCore();
            /** @param {string} url */
            const loads = (url) =>
                new Promise((done) => {
                    const image = new Image();
                    image.onload = () => done(image.naturalWidth);
                    image.onerror = () => done(0);
                    image.src = url;
                });
            return {
                papyrus: Boolean(document.getElementById('Papiro')),
                text: Boolean(document.getElementById('Testo')),
                cells: core.layoutText('ciao', core.papyrus.height).length,
                texture: await loads('img/papyrus.webp'),
                sprite: (await (await fetch('img/glyphs.svg')).text()).includes('id="g-a"'),
            };
        });
        assert.deepEqual(working, { papyrus: true, text: true, cells: 4, texture: 1080, sprite: true });
        assert.deepEqual(network, [], 'requests that failed offline');
        assert.deepEqual(errors, []);
    } finally {
        await site.close();
    }
});
