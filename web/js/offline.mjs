// Makes the page work offline once it has been visited: registers the
// service worker (sw.js at the site's root), which keeps every file of the
// site. Where service workers are not offered (a page opened from a file, an
// insecure origin) the page simply stays online-only.

/**
 * Registers the service worker once the page has loaded and the browser is
 * idle, so that its copying of the site never competes with the first paint.
 * @returns {Promise<ServiceWorkerRegistration | undefined>}
 */
export function registerOffline() {
    if (!('serviceWorker' in navigator)) return Promise.resolve(undefined);
    const url = new URL('../sw.js', import.meta.url);
    const register = () => navigator.serviceWorker.register(url, { scope: new URL('./', url).pathname });
    return new Promise((resolve, reject) => {
        const whenIdle = () => {
            const run = () => register().then(resolve, reject);
            if ('requestIdleCallback' in window) requestIdleCallback(run, { timeout: 2000 });
            else setTimeout(run, 500);
        };
        if (document.readyState === 'complete') whenIdle();
        else addEventListener('load', whenIdle, { once: true });
    });
}

registerOffline().catch((error) => console.warn('Nerumbo: offline copy unavailable:', error));
