// What the DOS modules changed in a courseware, kept in the browser (IndexedDB) under the
// courseware's name, so that the next module and the next visit find the files as the modules
// left them: a file's bytes, or null for a file a module removed.
const kDatabase = 'tupix';
const kStore = 'changes';
// The names of the coursewares with changes: a page whose coursewares have none never opens
// the database, and starts as fast as before.
const kNamesKey = 'tupix.changed';

function names() {
  try {
    return new Set(JSON.parse(localStorage.getItem(kNamesKey) || '[]'));
  } catch (error) {
    return new Set();
  }
}

function setNames(set) {
  localStorage.setItem(kNamesKey, JSON.stringify([...set]));
}

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

let database = null;
function open() {
  if (!database) {
    const r = indexedDB.open(kDatabase, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(kStore, { keyPath: ['courseware', 'path'] });
    database = request(r);
    database.catch(() => { database = null; });
  }
  return database;
}

async function transaction(mode, work) {
  const db = await open();
  const tx = db.transaction(kStore, mode);
  const result = work(tx.objectStore(kStore));
  await new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('the change was not kept'));
  });
  return result;
}

// Every change kept for `courseware`: [{ path, bytes (null: removed), when }], by path.
export async function list(courseware) {
  if (!names().has(courseware)) return [];
  const all = await transaction('readonly', (store) => request(store.getAll(
      IDBKeyRange.bound([courseware, ''], [courseware, '\uffff']))));
  return (await all).sort((a, b) => (a.path < b.path ? -1 : 1));
}

// Keeps `changed` (a Map of paths to bytes) and `removed` (paths) for `courseware`.
export async function keep(courseware, changed, removed) {
  if (changed.size === 0 && removed.length === 0) return;
  const when = Date.now();
  await transaction('readwrite', (store) => {
    for (const [path, bytes] of changed) store.put({ courseware, path, bytes, when });
    for (const path of removed) store.put({ courseware, path, bytes: null, when });
  });
  const set = names();
  set.add(courseware);
  setNames(set);
}

export async function forget(courseware) {
  if (!names().has(courseware)) return;
  await transaction('readwrite', (store) => store.delete(
      IDBKeyRange.bound([courseware, ''], [courseware, '\uffff'])));
  const set = names();
  set.delete(courseware);
  setNames(set);
}

