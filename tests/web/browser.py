"""Headless Chromium driven over the DevTools protocol, and a static file server, for the
tests of the browser build. Everything waits for an event with a generous bound; nothing
relies on timing luck."""

import base64
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time

import websocket

PATIENCE = 60.0  # seconds: the bound of every wait, generous for a loaded machine


class StaticServer:
    """Serves a folder on 127.0.0.1 at a free port, as any static web host would."""

    def __init__(self, folder):
        self.requests = []  # the paths asked for, in order
        handler = lambda *a, **k: _QuietHandler(*a, directory=folder, log=self.requests, **k)
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def __init__(self, *args, log, **kwargs):
        self.log = log
        super().__init__(*args, **kwargs)

    def send_head(self):
        self.log.append(self.path)
        return super().send_head()

    def log_message(self, *args):
        pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless Chromium with one page."""

    def __init__(self, width=1400, height=1100):
        self.profile = tempfile.mkdtemp(prefix="tupix-chromium-")
        args = [find_chromium(), "--headless=new", "--no-sandbox", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--mute-audio",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + PATIENCE
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("Chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.readline())
        self.pid = self.process.pid
        targets = json.loads(_http_get("http://127.0.0.1:%d/json/list" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=PATIENCE,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, **params):
        self.next_id += 1
        message_id = self.next_id
        self.ws.send(json.dumps({"id": message_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == message_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("page: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, what, patience=PATIENCE, await_promise=False):
        """Polls a page expression until it is truthy; its value."""
        deadline = time.monotonic() + patience
        while True:
            try:
                value = self.evaluate(expression, await_promise)
            except RuntimeError as error:
                # The page went away under the expression (it reloads itself): ask the next one.
                if "context" not in str(error):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("waited %.0f s for %s" % (patience, what))
            time.sleep(0.02)

    def open_tab(self, url, title):
        """Another tab of the same browser at `url`, once its page has the title `title`; its
        target id."""
        target = self.call("Target.createTarget", url=url)["targetId"]
        deadline = time.monotonic() + PATIENCE
        while True:
            infos = self.call("Target.getTargets")["targetInfos"]
            if any(t["targetId"] == target and t["title"] == title for t in infos):
                return target
            if time.monotonic() > deadline:
                raise TimeoutError("waited %.0f s for the tab at %s" % (PATIENCE, url))
            time.sleep(0.05)

    def close_tab(self, target):
        """Closes a tab of open_tab() and waits until the browser has no such tab."""
        self.call("Target.closeTarget", targetId=target)
        deadline = time.monotonic() + PATIENCE
        while any(t["targetId"] == target for t in self.call("Target.getTargets")["targetInfos"]):
            if time.monotonic() > deadline:
                raise TimeoutError("waited %.0f s for the tab to close" % PATIENCE)
            time.sleep(0.05)

    def key(self, name):
        """Presses and releases a key as a keyboard would: '+', 'Enter', 'Escape', 'F1'..."""
        down, up = _key_events(name)
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", **up)

    def touch_screen(self, enabled):
        """The page on a touch screen as its primary pointer (a tablet's), or back on the
        desktop's mouse."""
        self.call("Emulation.setTouchEmulationEnabled", enabled=enabled, maxTouchPoints=5)

    def tap(self, selector):
        """A finger put on the middle of the element and lifted, as a tap on a touch screen."""
        x, y = self.evaluate("(() => { const r = document.querySelector(%s)"
                             ".getBoundingClientRect();"
                             " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                             % json.dumps(selector))
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def canvas_png(self, selector="#screen"):
        data = self.evaluate("document.querySelector(%s).toDataURL('image/png')"
                             % json.dumps(selector))
        return base64.b64decode(data.split(",", 1)[1])

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


def _http_get(url):
    import urllib.request
    deadline = time.monotonic() + PATIENCE
    while True:
        try:
            with urllib.request.urlopen(url, timeout=PATIENCE) as response:
                return response.read().decode()
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


# Keys by their DOM code and key value, with the Windows virtual key code Chromium wants.
_NAMED = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, None),
    "Backspace": ("Backspace", "Backspace", 8, None),
    "Tab": ("Tab", "Tab", 9, None),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, None),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, None),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, None),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
    " ": ("Space", " ", 32, " "),
}
for _n in range(1, 11):
    _NAMED["F%d" % _n] = ("F%d" % _n, "F%d" % _n, 111 + _n, None)

# Printable characters of the US layout: code, shifted.
_US = {"+": ("Equal", True, 187), "=": ("Equal", False, 187), "-": ("Minus", False, 189),
       "_": ("Minus", True, 189)}


def _key_events(name):
    """A key, optionally with "Ctrl+" before it."""
    if name.startswith("Ctrl+"):
        down, up = _key_events(name[5:])
        for event in (down, up):
            event["modifiers"] = event.get("modifiers", 0) | 2
            event.pop("text", None)
            event.pop("unmodifiedText", None)
        down["type"] = "rawKeyDown"
        return down, up
    if name in _NAMED:
        code, key, vk, text = _NAMED[name]
        modifiers = 0
    else:
        if name in _US:
            code, shifted, vk = _US[name]
        elif name.isalpha():
            code, shifted, vk = "Key" + name.upper(), name.isupper(), ord(name.upper())
        elif name.isdigit():
            code, shifted, vk = "Digit" + name, False, ord(name)
        else:
            raise ValueError("no such key here: %r" % name)
        key, text, modifiers = name, name, 8 if shifted else 0
    down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key,
            "windowsVirtualKeyCode": vk, "modifiers": modifiers}
    if text:
        down["text"] = text
        down["unmodifiedText"] = text
    up = {"type": "keyUp", "code": code, "key": key, "windowsVirtualKeyCode": vk,
          "modifiers": modifiers}
    return down, up
