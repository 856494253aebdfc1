const ORNA_VERSION = "ad5211bf2a72bfdb";
const ORNA_FILES = ["./","chunks/chunk-YVDYIAWN.js","chunks/fs-TPREOTZZ.js","chunks/http-6HE2VHGH.js","chunks/https-AVKAUMFO.js","chunks/pdf-ZKRZONGZ.js","chunks/pdf.worker-DLZXKGTP.js","chunks/url-ZDCQULLY.js","engine/orna-engine.mjs","engine/orna-engine.wasm","help/analyser.html","help/batch-results.html","help/batch.html","help/cli.html","help/documents.html","help/explain.html","help/images/about-box.png","help/images/analysis-summary.png","help/images/batch-close-question.png","help/images/batch-dialog-file.png","help/images/batch-results.png","help/images/folder-choice.png","help/images/help-window.png","help/images/libreoffice-marks.png","help/images/main-window.png","help/images/message-dialog.png","help/images/not-russian-warning.png","help/images/open-dialog.png","help/images/open-document.png","help/images/protocol-window.png","help/images/search-tool.png","help/images/style-profile.png","help/images/text-explanation.png","help/images/unclassified-dialog.png","help/images/web-page-1366.png","help/images/web-page-phone.png","help/index.html","help/limits.html","help/lists.html","help/search.html","help/server.html","help/start.html","help/steps.html","help/style.css","help/summary.html","help/web.html","help/windows.html","icons/icon-192.png","icons/icon-512.png","index.html","lists/lettershigh.qlv","lists/lettershighadd.qlv","lists/letterslow.qlv","lists/letterslowadd.qlv","lists/letterssure.qlv","lists/punct.qlv","lists/srv.qlv","manifest.webmanifest","page.js","styles.css","worker.js"];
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
