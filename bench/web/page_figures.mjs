// The page's figures on loopback, headless Chromium on a phone's screen (SwiftShader draws): what
// a first and a second visit fetch before the menu shows, the time to the menu's first frame, the
// frames per second of a busy battle, and the WebAssembly's size. Prints one JSON object.
// Run through bench/web/page-figures (which builds what it needs and sets the environment).
import { readFileSync, statSync } from "node:fs";
import { gzipSync } from "node:zlib";
import path from "node:path";
import {
    SITE, findVisible, openGame, scene, startBrowser, startServer, tapUntil, temporaryProfile, waitForScene,
} from "../../tests/web/page_driver.mjs";

const BUSY_STORE = process.env.PYRAVEL_BUSY_STORE;  // a signed store of a level-30 player
const FPS_SECONDS = 10;
const kind = (nodes) => (nodes.length ? nodes[0].kind : "");

// One visit: bytes that came over the wire until the menu's first frame, and how long that took.
async function visit(browser, address) {
    const page = await browser.newPage();
    const client = await page.createCDPSession();
    await client.send("Network.enable");
    // What the game needs before its menu is all asked for before the page asks for the rest
    // (the package that a first visit fetches while the menu shows).
    let restAsked = false;
    const early = new Set();
    let bytes = 0;
    let beforeMenu = 0;
    // A later visit asks for the rest before the game itself: then everything is before the menu.
    let gameAsked = false;
    let restFirst = false;
    client.on("Network.requestWillBeSent", (event) => {
        if (event.request.url.endsWith("/pyravel.js")) gameAsked = true;
        if (event.request.url.endsWith("/rest.data.js")) {
            restAsked = true;
            restFirst = !gameAsked;
        }
        if (!restAsked) early.add(event.requestId);
    });
    client.on("Network.loadingFinished", (event) => {
        bytes += event.encodedDataLength;
        if (early.has(event.requestId)) beforeMenu += event.encodedDataLength;
    });
    const started = Date.now();
    await page.goto(address, { waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true, { timeout: 120000 });
    await waitForScene(page, "the menu", (nodes) => kind(nodes) === "MenuScene" && findVisible(nodes, "startLabel"));
    const menuMs = Date.now() - started;
    const atMenu = bytes;
    // The rest arrives while the menu shows.
    await page.waitForFunction(() => { try { FS.stat("/game/graphics/hd/general_1.png"); return true; } catch (e) { return false; } },
        { timeout: 120000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    return { page, beforeMenu: restFirst ? atMenu : beforeMenu, total: bytes, menuMs };
}

async function busyBattleFps(browser, address) {
    const { page } = await openGame(browser, address);
    const store = readFileSync(BUSY_STORE);
    await page.evaluate((bytes) => new Promise((resolve, reject) => {
        FS.writeFile("/data/com.vorn.pyravel.gamedata", new Uint8Array(bytes));
        FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), [...store]);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true);
    await tapUntil(page, "startLabel", "the shop", (nodes) => kind(nodes) === "ShopScene");
    await tapUntil(page, "battle", "the battle", (nodes) => kind(nodes) === "BattleScene");
    // Monsters on every pathway and the elements firing: about half a minute into the battle.
    const started = Date.now();
    while (Date.now() - started < 25000) {
        const nodes = await scene(page);
        const hint = findVisible(nodes, "hint_ok") || findVisible(nodes, "tutorial_button");
        if (hint) {
            const [x, y, w, h] = hint.page;
            await page.touchscreen.tap(x + w / 2, y + h / 2);
        }
        await new Promise((resolve) => setTimeout(resolve, 500));
    }
    const monsters = (await scene(page)).filter((n) => n.kind === "MonsterNode" && n.visible).length;
    const frames = await page.evaluate((seconds) => new Promise((resolve) => {
        let count = 0;
        const end = performance.now() + seconds * 1000;
        const tick = (now) => { count += 1; if (now < end) requestAnimationFrame(tick); else resolve(count); };
        requestAnimationFrame(tick);
    }), FPS_SECONDS);
    return { fps: Math.round((10 * frames) / FPS_SECONDS) / 10, monsters };
}

const server = await startServer();
const profile = temporaryProfile();
try {
    let browser = await startBrowser(profile.folder);
    const first = await visit(browser, server.address);
    await browser.close();
    browser = await startBrowser(profile.folder);
    const second = await visit(browser, server.address);
    const busy = await busyBattleFps(browser, server.address);
    await browser.close();
    const wasm = readFileSync(path.join(SITE, "pyravel.wasm"));
    console.log(JSON.stringify({
        firstVisit: { bytesBeforeMenu: first.beforeMenu, bytesInAll: first.total, msToMenu: first.menuMs },
        secondVisit: { bytesBeforeMenu: second.beforeMenu, bytesInAll: second.total, msToMenu: second.menuMs },
        busyBattle: { framesPerSecond: busy.fps, monstersInSight: busy.monsters },
        wasm: { bytes: statSync(path.join(SITE, "pyravel.wasm")).size, gzippedBytes: gzipSync(wasm).length },
    }, null, 2));
} finally {
    server.stop();
    profile.remove();
}
