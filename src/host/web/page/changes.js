// The files the DOS modules changed: written into the courseware's folder for the next run,
// kept in the browser for the next visit (changes_store.js), and offered back to the user.
import * as store from './changes_store.js';

// `folders`: the program's folders (courseware.js); `app.warn` for what cannot be kept.
export function createChanges(app, folders) {
  const button = document.getElementById('files-button');
  const dialog = document.getElementById('files');
  const list = document.getElementById('files-list');
  const saveButton = document.getElementById('files-save');
  let shown = [];
  let courseware = '';

  function show(kept) {
    shown = kept;
    if (app.probe) app.probe.changes(kept);
    button.hidden = kept.length === 0;
    button.textContent = 'Changed files (' + kept.length + ')';
    list.replaceChildren(...kept.map(({ path, bytes }) => {
      const item = document.createElement('li');
      if (bytes === null) {
        item.textContent = path + ': removed';
        return item;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes]));
      link.download = path.replace(/\//g, '_');
      link.textContent = 'Download';
      item.append(path + ': ' + bytes.length + ' bytes ', link);
      return item;
    }));
    saveButton.hidden = !window.showDirectoryPicker;
  }

  // Chromium's File System Access: the changed files into a folder the user chooses and allows.
  async function saveIntoFolder() {
    let directory;
    try {
      directory = await window.showDirectoryPicker({ id: 'tupix-courseware', mode: 'readwrite' });
    } catch (error) {
      return;  // the user chose no folder
    }
    try {
      for (const { path, bytes } of shown) {
        const parts = path.split('/');
        let at = directory;
        for (const part of parts.slice(0, -1))
          at = await at.getDirectoryHandle(part, { create: bytes !== null });
        const name = parts[parts.length - 1];
        if (bytes === null) {
          await at.removeEntry(name).catch(() => {});
          continue;
        }
        const writable = await (await at.getFileHandle(name, { create: true })).createWritable();
        await writable.write(bytes);
        await writable.close();
      }
      app.say('The changed files are saved in ' + directory.name + '.');
    } catch (error) {
      app.say('The files could not all be saved: ' + error.message);
    }
  }

  button.addEventListener('click', () => dialog.showModal());
  document.getElementById('files-close').addEventListener('click', () => dialog.close());
  document.getElementById('files-forget').addEventListener('click', async () => {
    if (!confirm('Forget what the modules changed, and start this courseware as it was?')) return;
    await store.forget(courseware).catch(() => {});
    location.reload();
  });
  saveButton.addEventListener('click', saveIntoFolder);

  return {
    // The changes kept for the courseware `name` from earlier modules and visits, into `folder`.
    async applyTo(name, folder) {
      courseware = name;
      let kept = [];
      try {
        kept = await store.list(name);
      } catch (error) {
        app.warn('the files the modules changed cannot be read: ' + error.message);
      }
      for (const { path, bytes } of kept) folders.write(folder, path, bytes);
      show(kept);
    },

    // What a module changed: into the folder for the next run, and kept for the next visit.
    async keep(name, folder, changed, removed) {
      for (const [path, bytes] of changed) folders.write(folder, path, bytes);
      for (const path of removed) folders.write(folder, path, null);
      try {
        await store.keep(name, changed, removed);
        show(await store.list(name));
      } catch (error) {
        app.warn('the files the modules changed cannot be kept: ' + error.message);
        show([...changed].map(([path, bytes]) => ({ path, bytes }))
            .concat(removed.map((path) => ({ path, bytes: null }))));
      }
    },
  };
}
