// The offline copy of the game: every file of one build, cached under a name tied to the build's
// content, served from the cache first. A new build's worker caches its files in the background and
// waits until no page of the old one is open, so it takes over at the next start and never under a
// running game; the old build's cache is deleted then. make dist fills in the two lines below.
const CACHE = 'tumbleron-@BUILD@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('tumbleron-') && name !== CACHE) await caches.delete(name);
    }
    // The first visit's page is this build's: it is served from the cache from now on.
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page is the same whatever its address asks for (?autoplay, ?trace).
    const hit = request.mode === 'navigate' ? await cache.match('./') : await cache.match(request);
    return hit || fetch(request);
  })());
});
