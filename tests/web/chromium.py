"""Headless Chromium driven through its DevTools protocol over a pipe (--remote-debugging-pipe):
no port, no WebSocket library, nothing but Debian's chromium and Python's standard library.
"""

import base64
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time


def find_chromium():
    """Chromium from $GR_CHROMIUM, else the first of its usual names on PATH."""
    if os.environ.get("GR_CHROMIUM"):
        return os.environ["GR_CHROMIUM"]
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class ProtocolError(RuntimeError):
    pass


class Chromium:
    """One headless browser with one page. Console lines and uncaught exceptions are collected
    in `console` as (level, text)."""

    def __init__(self, width=1280, height=720, extra_flags=()):
        binary = find_chromium()
        if not binary:
            raise RuntimeError("chromium is not installed (Debian package chromium), or set GR_CHROMIUM")
        self.profile = tempfile.mkdtemp(prefix="gr-chromium-")
        flags = [
            "--headless=new",
            # WebGL 2 on the CPU: SwiftShader through ANGLE.
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            # A closed network: nothing of Chromium's own may try to reach out.
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-quic",
            "--disable-default-apps",
            "--disable-extensions",
            "--no-default-browser-check",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
            "--remote-debugging-pipe",
            *extra_flags,
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def wire_pipes():
            # Through fresh descriptors: a pipe end that already is 3 or 4 would keep its
            # close-on-exec flag through dup2 onto itself.
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        # Chromium's own chatter (D-Bus, GPU probing) goes to a file, shown if it fails to start.
        self.log_path = os.path.join(self.profile, "chromium.log")
        log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(
            [binary, *flags, "about:blank"],
            preexec_fn=wire_pipes,
            close_fds=False,
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=log,
        )
        log.close()
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._pending = {}
        self._lock = threading.Lock()
        self.events = queue.Queue()
        self.console = []
        self._listeners = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        self.device_scale = 1.0
        try:
            targets = self.call("Target.getTargets", wait=30)["targetInfos"]
        except (OSError, ProtocolError) as e:
            with open(self.log_path, errors="replace") as f:
                tail = "".join(f.readlines()[-15:])
            self.close()
            raise RuntimeError("chromium did not start (%s); its last words:\n%s" % (e, tail))
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True,
                                 session=False)["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Log.enable")

    # --- the protocol

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    for slot in self._pending.values():
                        slot.put({"error": {"message": "the browser closed"}})
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._lock:
                        slot = self._pending.pop(message["id"], None)
                    if slot:
                        slot.put(message)
                else:
                    self._event(message)

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type", "log"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append(("exception", text))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append((entry.get("level", "info"), "[%s] %s" % (entry.get("source"), entry.get("text"))))
        for listener in list(self._listeners):
            listener(method, params)
        self.events.put(message)

    def call(self, method, session=True, wait=60, **params):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
            slot = queue.Queue()
            self._pending[ident] = slot
        message = {"id": ident, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        try:
            reply = slot.get(timeout=wait)
        except queue.Empty:
            raise ProtocolError("%s: no answer in %d s" % (method, wait))
        if "error" in reply:
            raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    # --- the page

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page (promises are awaited)."""
        result = self.call("Runtime.evaluate", wait=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise ProtocolError("evaluate %r: %s" % (expression[:80], details.get("exception", {}).get(
                "description", details.get("text"))))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, poll=0.1, what=None):
        """Waits until a JavaScript expression is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("waited %d s for %s" % (timeout, what or expression))
            time.sleep(poll)

    def screenshot(self, width=480):
        """The page as PNG bytes, scaled to `width` pixels across (the checks need no more)."""
        css = self.call("Page.getLayoutMetrics")["cssVisualViewport"]
        # The clip's scale applies to the device's pixels, of which a CSS pixel has device_scale.
        clip = {"x": 0, "y": 0, "width": css["clientWidth"], "height": css["clientHeight"],
                "scale": width / (css["clientWidth"] * self.device_scale)}
        return base64.b64decode(self.call("Page.captureScreenshot", format="png", clip=clip)["data"])

    def emulate_screen(self, width, height, scale=1.0, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=mobile)
        self.device_scale = scale

    def clear_emulation(self):
        self.call("Emulation.clearDeviceMetricsOverride")
        self.call("Emulation.setTouchEmulationEnabled", enabled=False)
        self.device_scale = 1.0

    def emulate_phone(self, width, height, scale=2.625):
        """A phone's screen: its size, pixel density and touch input."""
        self.emulate_screen(width, height, scale, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def touch(self, kind, points):
        """A touch event: kind is touchStart, touchMove, touchEnd; points [(x, y, id), ...] in CSS pixels."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for x, y, i in points])

    def key(self, kind, key, code, key_code):
        self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                  nativeVirtualKeyCode=key_code)

    def close(self):
        try:
            self.call("Browser.close", session=False, wait=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
