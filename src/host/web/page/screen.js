// The canvas: the program's frames (and a DOS module's) drawn into it at its size in device
// pixels, full screen, and screenshots saved as downloads.

export function createScreen(app) {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  // ?size=WxH: the canvas at exactly this many device pixels (tests compare pixels).
  const fixedSize = /^(\d+)x(\d+)$/.exec(app.params.get('size') || '');
  let drawn = false;  // anything yet: before the first picture there is nothing to keep

  function copyOfCanvas() {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext('2d').drawImage(canvas, 0, 0);
    return copy;
  }

  function resize() {
    let width, height;
    if (fixedSize) {
      width = Number(fixedSize[1]);
      height = Number(fixedSize[2]);
      canvas.style.width = width / devicePixelRatio + 'px';
      canvas.style.height = height / devicePixelRatio + 'px';
    } else {
      // The canvas fills the picture's place: the stage less the touch keys below it.
      const box = canvas.getBoundingClientRect();
      width = Math.max(1, Math.round(box.width * devicePixelRatio));
      height = Math.max(1, Math.round(box.height * devicePixelRatio));
    }
    if (canvas.width !== width || canvas.height !== height) {
      // Once the run is over nobody draws again: the last screen (the program's own report)
      // is kept, scaled into the new size.
      const kept = drawn && !app.host && !app.view ? copyOfCanvas() : null;
      canvas.width = width;
      canvas.height = height;
      if (kept) {
        const scale = Math.min(width / kept.width, height / kept.height);
        const w = Math.round(kept.width * scale);
        const h = Math.round(kept.height * scale);
        context.imageSmoothingEnabled = false;
        context.drawImage(kept, Math.floor((width - w) / 2), Math.floor((height - h) / 2), w, h);
      }
    }
    if (app.host) app.Module._tupix_resized(app.host, width, height);
    if (app.view) app.Module._tupix_module_resized(app.view, width, height);
  }
  new ResizeObserver(resize).observe(canvas);

  // The program's frame (RGBA in its memory) into the canvas, only where it changed.
  function draw(pixels, width, height, pitch, rects, count) {
    if (canvas.width !== width || canvas.height !== height) return false;  // resized meanwhile
    const heap = app.Module.HEAPU8.buffer;
    const image = new ImageData(new Uint8ClampedArray(heap, pixels, pitch * height * 4), pitch, height);
    const r = new Int32Array(heap, rects, count * 4);
    for (let i = 0; i < count; ++i)
      context.putImageData(image, 0, 0, r[4 * i], r[4 * i + 1], r[4 * i + 2], r[4 * i + 3]);
    drawn = true;
    return true;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function timeStamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
        two(d.getMinutes()) + two(d.getSeconds());
  }

  function saveScreenshot(pixels, width, height, pitch) {
    const shot = document.createElement('canvas');
    shot.width = width;
    shot.height = height;
    const bytes = new Uint8ClampedArray(app.Module.HEAPU8.buffer, pixels, pitch * height * 4);
    shot.getContext('2d').putImageData(new ImageData(bytes.slice(), pitch, height), 0, 0);
    shot.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'tupix-' + timeStamp() + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  return {
    stage, canvas, resize, draw, toggleFullscreen, saveScreenshot,
    focus: () => canvas.focus(),
    // What the canvas shows now, for a test driver.
    image: () => context.getImageData(0, 0, canvas.width, canvas.height),
  };
}
