// The page's side of the game: the module's settings, loading progress, the store in IndexedDB,
// the text box for dialogs, fullscreen, and the packages that arrive while the menu shows.
"use strict";

var Module = (function () {
    const canvas = document.getElementById("canvas");
    const loading = document.getElementById("loading");
    const done = document.getElementById("loading-done");
    const textBox = document.getElementById("text-box");
    const fullscreen = document.getElementById("fullscreen");
    const STORE = "/data";
    let syncing = false;
    let syncAgain = false;

    // One copy to IndexedDB at a time; a request during one runs right after it.
    function syncStore() {
        if (syncing) {
            syncAgain = true;
            return;
        }
        syncing = true;
        FS.syncfs(false, function (error) {
            syncing = false;
            if (error) {
                const reason = String(error.message || error.name || error.errno || error);
                Module.ccall("web_store_sync_failed", null, ["string"], [reason]);
            }
            if (syncAgain) {
                syncAgain = false;
                syncStore();
            }
        });
    }

    function showTextBox(x, y, width, height, text, maxLength) {
        textBox.style.left = x + "px";
        textBox.style.top = y + "px";
        textBox.style.width = width + "px";
        textBox.style.height = height + "px";
        textBox.style.fontSize = Math.max(16, Math.round(height * 0.55)) + "px";
        textBox.maxLength = maxLength;
        textBox.value = text;
        textBox.hidden = false;
        // A desktop browser takes the focus at once; a phone shows its keyboard when the box is tapped.
        textBox.focus();
    }

    function hideTextBox() {
        textBox.hidden = true;
        textBox.blur();
        canvas.focus();
    }

    textBox.addEventListener("input", function () {
        Module.ccall("web_text_box_changed", null, ["string"], [textBox.value]);
    });
    textBox.addEventListener("keydown", function (event) {
        // The game's keys stay out of the box (SDL listens on the whole page).
        event.stopPropagation();
        if (event.key === "Enter") {
            event.preventDefault();
            Module.ccall("web_text_box_submitted", null, [], []);
        }
    });
    ["keyup", "keypress"].forEach(function (name) {
        textBox.addEventListener(name, function (event) { event.stopPropagation(); });
    });

    const root = document.documentElement;
    if (root.requestFullscreen) {
        fullscreen.hidden = false;
        fullscreen.addEventListener("click", function () {
            if (document.fullscreenElement) {
                document.exitFullscreen();
            } else {
                root.requestFullscreen().catch(function () {});
            }
        });
        document.addEventListener("fullscreenchange", function () {
            fullscreen.style.opacity = document.fullscreenElement ? "0.35" : "1";
        });
    }

    // Hidden or left, the page may never run again: what the game wrote must be in IndexedDB.
    window.addEventListener("pagehide", syncStore);
    document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "hidden") syncStore();
    });

    // The first visit starts with what the menu needs and fetches the rest while the menu shows;
    // once the browser has the rest, later visits load it before the start (large screens then get
    // the hd pictures from the first frame).
    const REST_KEPT = "pyravel-rest-package";
    let restKept = false;
    try {
        restKept = window.localStorage.getItem(REST_KEPT) === "1";
    } catch (error) {
        restKept = false;
    }
    function load(source, onload) {
        const script = document.createElement("script");
        script.src = source;
        script.async = false;
        if (onload) script.onload = onload;
        document.body.appendChild(script);
    }
    function keepRest() {
        try {
            window.localStorage.setItem(REST_KEPT, "1");
        } catch (error) {
            // Private browsing: every visit is a first one.
        }
    }
    window.addEventListener("load", function () {
        load("menu.data.js");
        if (restKept) load("rest.data.js");
        load("pyravel.js");
    });

    return {
        canvas: canvas,
        pyravelPage: { syncStore: syncStore, showTextBox: showTextBox, hideTextBox: hideTextBox },
        // The store folder lives in IndexedDB: read in before the game starts.
        preRun: [function () {
            FS.mkdir(STORE);
            FS.mount(IDBFS, {}, STORE);
            addRunDependency("store");
            FS.syncfs(true, function (error) {
                if (error) console.warn("The saved game could not be read from IndexedDB: " + error);
                removeRunDependency("store");
            });
        }],
        // Downloads report their bytes; the bar shows the share of what the first screen needs.
        setStatus: function (text) {
            const match = text.match(/\((\d+(\.\d+)?)\/(\d+)\)/);
            if (match) done.style.width = (100 * Number(match[1]) / Number(match[3])) + "%";
        },
        monitorRunDependencies: function (left) {
            if (left === 0) loading.style.display = "none";
        },
        postRun: [function () {
            if (!restKept) load("rest.data.js", keepRest);
        }],
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
    };
})();
