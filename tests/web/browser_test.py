"""The browser build played in headless Chromium, on its software WebGL 2 (SwiftShader).

    python3 tests/web/browser_test.py --site build-web/site [--shots DIR] [--only NAME ...]

tools/setup.sh web-test builds the site and runs this; .ci/run runs that. Each check opens the
page in a fresh browser profile and fails on any error or uncaught exception in the console:

  showroom     the garage menu draws (a picture with something in it) filling a 1280x720 page
  touch-race   on a phone's 412x915 touch screen, taps on the menu's buttons start a race with
               police pursuit; the countdown ends and the race runs; two fingers at once hold
               the accelerator and a steering button and the car speeds up
  phone        the same on a phone held upright, then turned: the canvas follows; the first tap
               goes to full screen and starts the sound, which the browser holds until then
  reload       the choice tapped in the menu (pursuit on) and the typed name are there after the
               page is loaded again, from the browser's own storage
  no-storage   a browser that refuses the page its storage: one warning, and the game plays on
  russian      a browser in Russian gets the menu in Russian
  tracks       every track scene starts and draws; on the first, the keyboard drives the car

Exit code 0 when every check passed, 1 otherwise.
"""

import argparse
import json
import os
import re
import sys
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))

from chromium import Chromium  # noqa: E402
from png import difference, picture_stats  # noqa: E402
from serve import Server  # noqa: E402

TRACKS = ["SceneRodnyeProstory", "SceneDesert", "SceneMountain", "SceneSnowHills", "SceneAmazingField",
          "ScenePlato", "SceneKraya", "SceneDistantTown"]


class CheckFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


class Game:
    """The page in one browser, with the game's helpers."""

    def __init__(self, browser, server, shots):
        self.browser = browser
        self.server = server
        self.shots = shots

    def open(self, args="", script=None, fullscreen=False):
        # Headless Chromium's full screen under phone emulation makes some touches uncancelable
        # (and says so as an error), which a phone's does not: the touch checks stay in the page.
        query = {} if fullscreen else {"fullscreen": "no"}
        if args:
            query["args"] = args
        if script is not None:
            query["script"] = script
        url = self.server.url + "index.html?" + urllib.parse.urlencode(query)
        self.browser.navigate(url)
        self.browser.wait_for("window.grFirstFrameMs || window.grExitCode !== undefined", timeout=90,
                              what="the game's first frame")
        check(self.browser.evaluate("window.grExitCode === undefined || window.grExitCode === 0"),
              "the game stopped at once: %s" % self.browser.evaluate("window.grExitCode"))

    def widget(self, name):
        """The drawn widget's rectangle in CSS pixels and its text, or None."""
        text = self.browser.evaluate(
            "Module.ccall('gr_browser_widget', 'string', ['string'], [%s])" % json.dumps(name))
        return json.loads(text)

    def wait_widget(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            found = self.widget(name)
            if found:
                return found
            if time.monotonic() > deadline:
                raise CheckFailed("no widget %s drawn within %d s" % (name, timeout))
            time.sleep(0.1)

    def tap(self, name, finger=1):
        w = self.wait_widget(name)
        x, y = w["x"] + w["width"] / 2, w["y"] + w["height"] / 2
        self.browser.touch("touchStart", [(x, y, finger)])
        time.sleep(0.15)
        self.browser.touch("touchEnd", [])
        time.sleep(0.35)

    def shot(self, name):
        data = self.browser.screenshot()
        if self.shots:
            with open(os.path.join(self.shots, name + ".png"), "wb") as f:
                f.write(data)
        return data

    def wait_exit(self, timeout=120):
        self.browser.wait_for("window.grExitCode !== undefined", timeout=timeout, what="the game to end")
        return self.browser.evaluate("window.grExitCode")


def console_errors(browser):
    return [text for level, text in browser.console if level in ("error", "exception", "assert")]


def check_showroom(game, name="1280x720", fullscreen=False):
    game.open(fullscreen=fullscreen)
    time.sleep(2)
    data = game.shot("showroom-" + name)
    colours, spread = picture_stats(data)
    check(colours > 300 and spread > 12,
          "the showroom looks flat: %d colours, brightness spread %.1f" % (colours, spread))
    size = game.browser.evaluate(
        "[innerWidth, innerHeight, canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height,"
        " devicePixelRatio, document.getElementById('loading').classList.contains('done')]")
    inner_w, inner_h, css_w, css_h, px_w, px_h, ratio, loaded = size
    check(loaded, "the loading indicator is still up")
    check((css_w, css_h) == (inner_w, inner_h), "the canvas is %dx%d on a %dx%d page" % (css_w, css_h, inner_w, inner_h))
    check(abs(px_w - css_w * ratio) <= 1 and abs(px_h - css_h * ratio) <= 1,
          "the canvas draws %dx%d pixels for %dx%d CSS pixels at ratio %s" % (px_w, px_h, css_w, css_h, ratio))
    # What "add to home screen" reads: the manifest, its icons, the phone's viewport.
    manifest = game.browser.evaluate("fetch('manifest.webmanifest').then(r => r.json())")
    check(manifest.get("display") == "fullscreen" and manifest.get("icons"), "the manifest is incomplete: %s" % manifest)
    for icon in manifest["icons"]:
        ok = game.browser.evaluate("fetch(%s).then(r => r.ok && r.headers.get('content-type') === %s)"
                                   % (json.dumps(icon["src"]), json.dumps(icon["type"])))
        check(ok, "the manifest's icon %s is not served as %s" % (icon["src"], icon["type"]))
    viewport = game.browser.evaluate("document.querySelector('meta[name=viewport]').content")
    check("user-scalable=no" in viewport and "width=device-width" in viewport, "the viewport is %r" % viewport)


def check_showroom_phone(game):
    """A phone held upright, then turned on its side: the canvas follows. The first tap takes
    the page to full screen."""
    game.browser.emulate_phone(412, 915)
    # Headless Chromium lets sound play at once; a phone's browser holds it until a tap. Each
    # audio context made here starts held, as there.
    game.browser.call("Page.addScriptToEvaluateOnNewDocument", source=HELD_SOUND)
    check_showroom(game, "412x915", fullscreen=True)
    state = "window.grSoundContexts.length ? window.grSoundContexts.map(c => c.state).join() : 'none'"
    check(game.browser.wait_for("(%s) === 'suspended' && 'suspended'" % state, timeout=10,
                                what="the game's sound, held before the first tap"), "no sound")
    game.browser.touch("touchStart", [(200, 450, 1)])
    game.browser.touch("touchEnd", [])
    game.browser.wait_for("!!document.fullscreenElement", timeout=10, what="full screen after the first tap")
    game.browser.wait_for("(%s) === 'running'" % state, timeout=10, what="the sound to start at the first tap")
    game.browser.call("Runtime.evaluate", expression="document.exitFullscreen()", awaitPromise=True)
    game.browser.emulate_phone(915, 412)
    game.browser.wait_for("canvas.clientWidth === 915 && canvas.clientHeight === 412"
                          " && canvas.width === Math.round(915 * devicePixelRatio)", timeout=10,
                          what="the canvas to follow the turn")
    time.sleep(1)
    colours, spread = picture_stats(game.shot("showroom-915x412"))
    check(colours > 300 and spread > 12, "after the turn the showroom looks flat")


HELD_SOUND = """
window.grSoundContexts = [];
for (const name of ['AudioContext', 'webkitAudioContext']) {
  const Real = window[name];
  if (!Real) continue;
  window[name] = class extends Real {
    constructor(...args) {
      super(...args);
      this.suspend();
      window.grSoundContexts.push(this);
    }
  };
}
"""

# A browser that refuses the page its storage (a private window, storage turned off).
REFUSED_STORAGE = """
IDBFactory.prototype.open = function () {
  throw new DOMException('storage refused for this page', 'SecurityError');
};
"""


def wait_race_running(game):
    """Until the lap timer runs: the countdown is over."""
    first = game.wait_widget("LapTimerText")["text"]
    deadline = time.monotonic() + 60
    while game.widget("LapTimerText")["text"] == first:
        check(time.monotonic() < deadline, "the lap timer stayed at %r: the race did not start" % first)
        time.sleep(0.25)


def speed(game):
    match = re.search(r"\d+", game.widget("SpeedText")["text"])
    return int(match.group()) if match else 0


def race_by_touch(game):
    """The menu by taps, a race with pursuit, the countdown, then driving with two fingers."""
    game.open()
    time.sleep(1)
    game.tap("ButtonNext")   # the next car
    game.tap("ButtonOk")     # this car: on to the tracks
    game.tap("ButtonNext")   # the next track: the desert
    game.tap("PursuitToggle")  # on by default: off, then on again
    game.tap("PursuitToggle")
    game.tap("ButtonOk")     # race
    # The countdown runs "3", "2", "1", "Go!"; the lap timer runs once the race is on.
    track = game.wait_widget("TrackTitle", timeout=60)["text"]
    check("desert" in track.lower(), "the race is on %r, not the second track" % track)
    wait_race_running(game)
    before = game.shot("race-start-915x412")
    accel, left = game.wait_widget("AccelButton"), game.wait_widget("LeftButton")
    centre = lambda w: (w["x"] + w["width"] / 2, w["y"] + w["height"] / 2)  # noqa: E731
    (ax, ay), (lx, ly) = centre(accel), centre(left)
    game.browser.touch("touchStart", [(ax, ay, 1)])
    game.browser.touch("touchStart", [(ax, ay, 1), (lx, ly, 2)])
    top_speed = 0
    for _ in range(24):
        time.sleep(0.25)
        game.browser.touch("touchMove", [(ax, ay, 1), (lx, ly, 2)])
        top_speed = max(top_speed, speed(game))
    game.browser.touch("touchEnd", [])
    after = game.shot("race-driving-915x412")
    check(top_speed >= 10, "holding the accelerator by touch gave a top speed of %d" % top_speed)
    check(difference(before, after) > 0.05, "the race picture did not change while driving")


def check_touch_race_and_reload(browser, server, shots):
    game = Game(browser, server, shots)
    # Landscape, as phones race; the menu's portrait layout is checked by the showroom.
    browser.emulate_phone(915, 412)
    race_by_touch(game)
    # The race start saved the choices; they reach the browser's storage in the background.
    browser.wait_for("Module.grPersistedCount > 0", timeout=20, what="the settings to reach the browser's storage")
    return game


def check_reload(game):
    """After the touch race: the same profile, the page loaded again, the choices are back."""
    game.open(script="\n".join([
        "wait 2",
        "expect-setting IsPursuitOn True",
        "expect-toggle PursuitToggle on",
        "type PlayerNameInput Иван",
        "press ButtonOk",
        "press ButtonOk",
        "wait-scene SceneRodnyeProstory",
        "quit",
    ]))
    check(game.wait_exit() == 0, "the first script failed: %s" % console_tail(game.browser))
    game.browser.wait_for("Module.grPersistedCount > 0", timeout=20, what="the name to reach the browser's storage")
    game.open(script="\n".join([
        "wait 2",
        "expect-setting PlayerName Иван",
        "expect-setting IsPursuitOn True",
        "press ButtonOk",
        "expect-text PlayerNameInput Иван",
        "quit",
    ]))
    check(game.wait_exit() == 0, "the settings were not kept across a reload: %s" % console_tail(game.browser))


def check_refused_storage(game):
    """Without the browser's storage the game says so once and plays on; the choices hold for
    the visit."""
    game.browser.call("Page.addScriptToEvaluateOnNewDocument", source=REFUSED_STORAGE)
    game.open(script="\n".join([
        "wait 2",
        "type PlayerNameInput Пётр",
        "press ButtonOk",
        "press ButtonOk",
        "wait-scene SceneRodnyeProstory",
        "wait-object LapTimerText",
        "expect-setting PlayerName Пётр",
        "quit",
    ]))
    check(game.wait_exit() == 0, "the game did not play on without storage: %s" % console_tail(game.browser))
    said = [text for level, text in game.browser.console if "kept for this visit only" in text]
    check(len(said) == 1, "the refused storage was reported %d times, not once" % len(said))
    check(game.browser.evaluate("Module.grPersistedCount") == 0, "a write-back counted as done without storage")


def check_russian(game):
    game.browser.call("Emulation.setLocaleOverride", locale="ru-RU")
    game.browser.call("Emulation.setUserAgentOverride", userAgent=game.browser.evaluate("navigator.userAgent"),
                      acceptLanguage="ru-RU,ru")
    game.open()
    check(game.browser.evaluate("navigator.language").startswith("ru"), "the browser did not speak Russian")
    label = game.wait_widget("CarColorLabel")["text"]
    game.shot("showroom-ru")
    check(re.search("[\u0400-\u04ff]", label), "the menu is not in Russian: the colour caption reads %r" % label)


def check_tracks(game):
    for track in TRACKS:
        game.open(args="--scene " + track)
        game.wait_widget("LapTimerText")
        time.sleep(1)
        colours, spread = picture_stats(game.shot("track-" + track))
        check(colours > 200 and spread > 8, "%s looks flat: %d colours, spread %.1f" % (track, colours, spread))
        if track == TRACKS[0]:
            # The keyboard drives as well: the up arrow held, the car speeds up.
            wait_race_running(game)
            game.browser.key("rawKeyDown", "ArrowUp", "ArrowUp", 38)
            top_speed = 0
            for _ in range(16):
                time.sleep(0.25)
                top_speed = max(top_speed, speed(game))
            game.browser.key("keyUp", "ArrowUp", "ArrowUp", 38)
            check(top_speed >= 10, "holding the up arrow gave a top speed of %d" % top_speed)


def console_tail(browser, lines=8):
    return " | ".join(text for _, text in browser.console[-lines:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built page (build-web/site)")
    parser.add_argument("--shots", help="keep the screenshots in this folder")
    parser.add_argument("--only", action="append", help="run only these checks")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, "garage-racer.wasm")):
        sys.exit("browser test: %s holds no browser build (bash tools/setup.sh web builds it)" % options.site)
    if options.shots:
        os.makedirs(options.shots, exist_ok=True)
    server = Server(options.site).start()

    def in_browser(body, width=1280, height=720):
        def run():
            with Chromium(width, height) as browser:
                try:
                    body(Game(browser, server, options.shots))
                finally:
                    errors = console_errors(browser)
                if errors:
                    raise CheckFailed("the console has errors: " + " | ".join(errors[:5]))
        return run

    def touch_and_reload():
        with Chromium(412, 915) as browser:
            try:
                game = check_touch_race_and_reload(browser, server, options.shots)
                browser.clear_emulation()
                check_reload(game)
            finally:
                errors = console_errors(browser)
            if errors:
                raise CheckFailed("the console has errors: " + " | ".join(errors[:5]))

    checks = [
        ("showroom", in_browser(check_showroom)),
        ("phone", in_browser(check_showroom_phone)),
        ("touch-race+reload", touch_and_reload),
        ("no-storage", in_browser(check_refused_storage)),
        ("russian", in_browser(check_russian)),
        ("tracks", in_browser(check_tracks)),
    ]
    failed = 0
    for name, run in checks:
        if options.only and not any(name.startswith(o) or o in name.split("+") for o in options.only):
            continue
        start = time.monotonic()
        try:
            run()
            print("browser test: %-18s passed (%.1f s)" % (name, time.monotonic() - start), flush=True)
        except Exception as e:  # a failed check, a timeout or a browser that went away
            failed += 1
            print("browser test: %-18s FAILED (%.1f s): %s" % (name, time.monotonic() - start, e), flush=True)
            if not isinstance(e, (CheckFailed, TimeoutError)):
                traceback.print_exc()
    server.shutdown()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
