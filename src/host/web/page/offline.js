// The page as an app that works offline. Its service worker (service_worker.js, made by the
// build with the list of the page's files) keeps this version of the page in the browser, and the
// DOS part once fetched. It is registered after the first picture, when the browser is idle, so
// the picture never waits for it. A new version on the server is installed beside this one and
// announced here; it takes over when the user reloads through the notice, never in the middle of
// a page's life.

const kWorker = 'service_worker.js';
// How long a first visit's fetch of the DOS part waits for the worker to take the page, so that
// the worker sees it and keeps it; past that it is fetched all the same (kept on a later visit).
const kTakeOverPatience = 10000;

// Called once, after the first picture. Settles when the page is served by the worker, or will
// not be on this visit.
export function keepOffline() {
  const workers = window.isSecureContext ? navigator.serviceWorker : undefined;
  const notice = document.getElementById('update');
  const noticeText = document.getElementById('update-text');
  let waiting = null;  // the new version's worker, installed and waiting
  let reloading = false;

  function announce(worker) {
    waiting = worker;
    noticeText.textContent = 'A new version of tupix is ready:';
    notice.hidden = false;
  }

  document.getElementById('update-reload').addEventListener('click', () => {
    if (!waiting) return;
    reloading = true;
    waiting.postMessage({ type: 'take-over' });
  });

  if (workers) {
    // The new worker took over at this page's word: the page comes back in the new version.
    workers.addEventListener('controllerchange', () => {
      if (reloading) location.reload();
    });
    // It did not, since other windows still run this version.
    workers.addEventListener('message', (event) => {
      if (!event.data || event.data.type !== 'others-open') return;
      reloading = false;
      const windows = event.data.count === 1 ? 'another tab or window' :
          event.data.count + ' other tabs or windows';
      noticeText.textContent = 'A new version of tupix is ready: tupix is open in ' + windows +
          ' too; close ' + (event.data.count === 1 ? 'it' : 'them') + ', then';
    });
  }

  // A worker installed beside the one that serves this page is a new version.
  function watch(registration) {
    const besideThisOne = (worker) => worker.state === 'installed' && workers.controller;
    if (registration.waiting && besideThisOne(registration.waiting)) announce(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (besideThisOne(worker)) announce(worker);
      });
    });
  }

  // Settles once a worker serves the page, or none will: its install failed, or took too long.
  function takenOver(registration) {
    return new Promise((resolve) => {
      if (workers.controller) resolve();
      workers.addEventListener('controllerchange', resolve, { once: true });
      const installing = registration.installing;
      if (installing) {
        installing.addEventListener('statechange', () => {
          if (installing.state === 'redundant') resolve();
        });
      }
      setTimeout(resolve, kTakeOverPatience);
    });
  }

  // The browser itself asks the server for a new worker at each visit (offline, or without
  // the server's answer, the page goes on as it is).
  async function register() {
    const registration = await workers.register(kWorker);
    watch(registration);
    return takenOver(registration);
  }

  if (!workers) return Promise.resolve();
  return new Promise((resolve) => {
    const idle = window.requestIdleCallback || ((f) => setTimeout(f, 0));
    idle(() => {
      register().then(resolve, (error) => {
        console.warn('tupix: the page cannot be kept for offline use: ' + error);
        resolve();
      });
    }, { timeout: 2000 });
  });
}
