// The page offline: every file of the site (the page, its worker, the
// engine, the lists, the document readers, the manual) is cached when the
// page is first opened, and served from the cache from then on, with or
// without the network. A new build has a new version (a hash of its files),
// whose worker caches the new files and drops the old cache. The build puts
// ORNA_VERSION and ORNA_FILES before this text.
/* global ORNA_VERSION, ORNA_FILES */
const CACHE = `orna-${ORNA_VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(ORNA_FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(keys.filter((k) => k.startsWith('orna-') && k !== CACHE).map((k) => caches.delete(k))),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      const hit = await cache.match(request, { ignoreSearch: true });
      if (hit) return hit;
      try {
        const response = await fetch(request);
        if (response.ok && response.type === 'basic') cache.put(request, response.clone());
        return response;
      } catch (err) {
        // Offline and not cached: a page of the site opens the page itself.
        if (request.mode === 'navigate') {
          const page = await cache.match('index.html');
          if (page) return page;
        }
        throw err;
      }
    }),
  );
});
