// The courseware the program runs: the demo built in, or a folder of the user's own (chosen
// with "Open courseware…" or dropped on the picture), copied into the program's file system.

const kLargestFile = 16 * 1024 * 1024;

// Only the files of the folder itself: DATA, the pictures and the modules are side by side.
function topLevel(name) {
  return name && !name.includes('/') && name !== '.' && name !== '..';
}

function readEntries(directory) {
  return new Promise((resolve) => {
    const reader = directory.createReader();
    const all = [];
    const more = () => reader.readEntries((entries) => {
      if (entries.length === 0) resolve(all);
      else {
        all.push(...entries);
        more();
      }
    }, () => resolve(all));
    more();
  });
}

function fileOf(entry) {
  return new Promise((resolve) => entry.file(resolve, () => resolve(null)));
}

// `opened(files, name)` gets each folder the user opens: [{ name, file }] and its name.
export function listenForFolders(stage, opened) {
  document.getElementById('folder').addEventListener('change', (event) => {
    const files = [];
    let folderName = '';
    for (const file of event.target.files) {
      const parts = (file.webkitRelativePath || file.name).split('/');
      const name = parts.length <= 2 ? parts[parts.length - 1] : '';
      if (parts.length === 2) folderName = parts[0];
      if (topLevel(name)) files.push({ name, file });
    }
    event.target.value = '';
    opened(files, folderName);
  });

  stage.addEventListener('dragover', (event) => {
    event.preventDefault();
    stage.classList.add('dropping');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', async (event) => {
    event.preventDefault();
    stage.classList.remove('dropping');
    const entries = [...event.dataTransfer.items]
        .map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    const files = [];
    // A dropped folder stands for its files; dropped files for themselves.
    const folderEntry = entries.length === 1 && entries[0].isDirectory ? entries[0] : null;
    for (const entry of folderEntry ? await readEntries(folderEntry) : entries) {
      if (!entry.isFile || !topLevel(entry.name)) continue;
      const file = await fileOf(entry);
      if (file) files.push({ name: entry.name, file });
    }
    opened(files, folderEntry ? folderEntry.name : '');
  });
}

// The program's file system, where the courseware's folders are.
export function createFolders(FS) {
  let count = 0;

  return {
    // A new folder with `files` in it: its path and how many files it took. A folder without
    // files runs too: the program reports, and says what a folder holds.
    async add(files) {
      const path = '/courseware' + (++count);
      FS.mkdirTree(path);
      let taken = 0;
      for (const { name, file } of files) {
        if (file.size > kLargestFile) continue;
        FS.writeFile(path + '/' + name, new Uint8Array(await file.arrayBuffer()));
        taken += 1;
      }
      return { path, taken };
    },

    // A file into the folder, or out of it (`bytes` null).
    write(folder, path, bytes) {
      const full = folder + '/' + path;
      if (bytes === null) {
        try {
          FS.unlink(full);
        } catch (error) {
          // already gone
        }
        return;
      }
      FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
      FS.writeFile(full, bytes);
    },

    // Every file below `folder`, as a Map of paths (with '/') to bytes.
    files(folder) {
      const into = new Map();
      const walk = (path, prefix) => {
        for (const name of FS.readdir(path)) {
          if (name === '.' || name === '..') continue;
          const full = path + '/' + name;
          if (FS.isDir(FS.stat(full).mode)) walk(full, prefix + name + '/');
          else into.set(prefix + name, FS.readFile(full));
        }
      };
      walk(folder, '');
      return into;
    },

    // A DOS program other than TUPIX.EXE among the folder's files: its modules need the
    // emulator. Only the first two bytes of each file are read.
    hasDosModules(folder) {
      const head = new Uint8Array(2);
      for (const name of FS.readdir(folder)) {
        const path = folder + '/' + name;
        if (name.toUpperCase() === 'TUPIX.EXE' || !FS.isFile(FS.stat(path).mode)) continue;
        const stream = FS.open(path, 'r');
        const got = FS.read(stream, head, 0, 2, 0);
        FS.close(stream);
        if (got === 2 && head[0] === 0x4D && head[1] === 0x5A) return true;
      }
      return false;
    },
  };
}
