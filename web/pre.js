// Runs inside the game's module before it starts (linked with --pre-js). It keeps the data
// folder in IndexedDB and tells the page (index.html) what the game does: the scene shown, the
// end of a run, the saves in flight. `window.sitework` is what the page and its tests read.
var sitework = (typeof window !== "undefined" && window.sitework) || {};
sitework.scene = sitework.scene || "";
sitework.exitCode = null;
sitework.saving = false;
sitework.savesDone = 0;
sitework.saveErrors = 0;

Module.siteworkScene = function (name) {
    sitework.scene = name;
    if (sitework.onScene) sitework.onScene(name);
};
Module.siteworkExit = function (code, stepMs, steps, playMs, playSteps) {
    sitework.exitCode = code;
    sitework.stepMs = stepMs;  // time in World::Step, scene loads included
    sitework.steps = steps;
    sitework.playMs = playMs;  // the same without the displayed frames that loaded a scene
    sitework.playSteps = playSteps;
    if (sitework.onExit) sitework.onExit(code);
};

// What the page's tests may ask (app/BrowserHooks.cpp): where a finger would tap the button
// of that name now, in page pixels (null when it cannot be tapped).
sitework.tapTarget = function (name) {
    var text = Module.ccall("sitework_tap_target", "string", ["string"], [name]);
    if (!text) return null;
    var canvas = Module.canvas;
    var scale = canvas.width / Math.max(1, canvas.clientWidth);
    var rect = canvas.getBoundingClientRect();
    var xy = text.split(" ").map(Number);
    return { x: rect.left + xy[0] / scale, y: rect.top + xy[1] / scale };
};

// The data folder (store, settings, log) in IndexedDB: read in before main runs, written back
// after every store write. A write made while one runs is written by one more run after it.
var kSaveDir = "/save";
Module.siteworkSave = {
    persists: false,
    again: false,
    flush: function () {
        var save = Module.siteworkSave;
        if (!save.persists) return;
        if (sitework.saving) {
            save.again = true;
            return;
        }
        sitework.saving = true;
        FS.syncfs(false, function (err) {
            sitework.saving = false;
            if (err) {
                sitework.saveErrors++;
                console.warn("[Store] the browser did not keep the save: " + err);
            } else {
                sitework.savesDone++;
            }
            if (save.again) {
                save.again = false;
                save.flush();
            }
        });
    },
};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    FS.mkdir(kSaveDir);
    // Without IndexedDB at all (some private modes) the file system's IndexedDB back end would
    // stop the game: the folder then stays in memory, and the store says so.
    var hasIndexedDB = false;
    try {
        hasIndexedDB = typeof indexedDB !== "undefined" && indexedDB !== null;
    } catch (e) {}
    if (!hasIndexedDB) {
        console.warn("[Store] the browser keeps no data for this page: it has no IndexedDB");
        return;
    }
    try {
        FS.mount(IDBFS, {}, kSaveDir);
    } catch (e) {
        return;
    }
    addRunDependency("sitework-save");
    FS.syncfs(true, function (err) {
        Module.siteworkSave.persists = !err;
        if (err) console.warn("[Store] the browser keeps no data for this page: " + err);
        removeRunDependency("sitework-save");
    });
});
// A tab that goes to the background may be closed without notice: save what is there.
if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "hidden") Module.siteworkSave.flush();
    });
}
