// Makes the page work offline once it has been visited: registers the
// service worker (sw.js at the site's root), which keeps every file of the
// site. Where service workers are not offered (a page opened from a file, an
// insecure origin) the page simply stays online-only.

/** How long after loading the copy waits for a first papyrus before starting anyway, in ms. */
const QuietDelay = 3000;

/**
 * Registers the service worker once the first papyrus has been painted, or
 * some quiet seconds after loading, and then only when the browser is idle:
 * its copying of the site never competes with the papyrus the user waits for.
 * @returns {Promise<ServiceWorkerRegistration | undefined>}
 */
export function registerOffline() {
    if (!('serviceWorker' in navigator)) return Promise.resolve(undefined);
    const url = new URL('../sw.js', import.meta.url);
    const register = () => navigator.serviceWorker.register(url, { scope: new URL('./', url).pathname });
    return new Promise((resolve, reject) => {
        let started = false;
        const whenIdle = () => {
            if (started) return;
            started = true;
            const run = () => register().then(resolve, reject);
            if ('requestIdleCallback' in window) requestIdleCallback(run, { timeout: 2000 });
            else setTimeout(run, 500);
        };
        // Two frames after the papyrus changed, it has been painted.
        document
            .getElementById('Papiro')
            ?.addEventListener('papyrus-written', () => requestAnimationFrame(() => requestAnimationFrame(whenIdle)), {
                once: true,
            });
        const afterLoad = () => setTimeout(whenIdle, QuietDelay);
        if (document.readyState === 'complete') afterLoad();
        else addEventListener('load', afterLoad, { once: true });
    });
}

registerOffline().catch((error) => console.warn('Nerumbo: offline copy unavailable:', error));
