// The site installs as an app: Chromium finds nothing missing in the
// manifest, its icon or the service worker once the page has been visited.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { start, watchedPage } from './harness.mjs';

test('Chromium can install the page as an app, with our icon', { timeout: 120000 }, async () => {
    const site = await start();
    try {
        const context = await site.browser.newContext();
        const { page, errors } = await watchedPage(context);
        await page.goto(site.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        const cdp = await context.newCDPSession(page);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, [], 'manifest errors');
        const parsed = JSON.parse(manifest.data ?? '{}');
        assert.equal(parsed.name, 'Nerumbo');
        for (const icon of parsed.icons) {
            const response = await page.request.get(new URL(icon.src, manifest.url).href);
            assert.equal(response.status(), 200, icon.src);
            assert.equal(response.headers()['content-type'], icon.type, icon.src);
        }
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        // A test context is an incognito profile, where nothing installs; any
        // other reason is the site's.
        assert.deepEqual(
            installabilityErrors.filter((error) => error.errorId !== 'in-incognito'),
            [],
        );
        assert.deepEqual(errors, []);
    } finally {
        await site.close();
    }
});
