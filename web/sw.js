// Keeps every file of the site after the first visit, so the page opens and
// works without a network. The build writes the version and the file list.

const VERSION = '__VERSION__';
const FILES = ['__FILES__'];
// Files the page fetches only for a rarer command (the PDF writer): kept the
// first time they are used, so the first visit does not carry them.
const LATER = ['__LATER__'];
const CACHE = `nerumbo-${VERSION}`;

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(CACHE)
            .then((cache) => cache.addAll(FILES))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) =>
                Promise.all(
                    names
                        .filter((name) => name.startsWith('nerumbo-') && name !== CACHE)
                        .map((name) => caches.delete(name)),
                ),
            )
            .then(() => self.clients.claim()),
    );
});

// Cache first: this build's files never change under the same version. A
// page address with a query or a fragment is still the page.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(
        caches.open(CACHE).then(async (cache) => {
            const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
            if (kept) return kept;
            if (request.mode === 'navigate') {
                const page = await cache.match('./');
                if (page) return page;
            }
            const response = await fetch(request);
            const path = new URL(request.url).pathname;
            if (response.ok && LATER.some((file) => path.endsWith(`/${file}`)))
                await cache.put(request, response.clone());
            return response;
        }),
    );
});
