// Drives the real page: the site served on 127.0.0.1 by tools/web/serve.py, Debian's Chromium
// headless through puppeteer-core, a phone's screen and touch, and the game's scene as data.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";

// Installed from npm into the build folder (tests/web/CMakeLists.txt), not beside the sources.
const require = createRequire(path.join(process.env.PYRAVEL_WEB_NODE_MODULES, "/"));
const puppeteer = require("puppeteer-core");

export const SOURCE = process.env.PYRAVEL_SOURCE_DIR;
export const SITE = process.env.PYRAVEL_WEB_SITE;
export const OUT = process.env.PYRAVEL_WEB_OUT || path.join(tmpdir(), "pyravel-web");
export const CHROMIUM = process.env.PYRAVEL_CHROMIUM || "/usr/bin/chromium";
// A phone held upright: 390 x 844 CSS pixels at two device pixels each, touch only.
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DEADLINE_MS = 120000;

// The page's server on a free port; resolves with its address once it says where it listens.
export function startServer(root = SITE) {
    const server = spawn("python3", [path.join(SOURCE, "tools/web/serve.py"), "--root", root, "--port", "0"],
        { stdio: ["ignore", "pipe", "inherit"] });
    return new Promise((resolve, reject) => {
        let text = "";
        server.stdout.on("data", (chunk) => {
            text += chunk;
            const match = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
            if (match) resolve({ address: match[0], stop: () => server.kill() });
        });
        server.on("exit", (code) => reject(new Error("the page's server ended with " + code)));
    });
}

// A browser process on its own profile folder (the browser's storage lives there, so a second
// process on the same folder is a later visit by the same player).
export async function startBrowser(profile) {
    return puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        userDataDir: profile,
        args: ["--no-sandbox", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
            "--enable-unsafe-swiftshader", "--use-angle=swiftshader"],
    });
}

export function temporaryProfile() {
    const folder = mkdtempSync(path.join(tmpdir(), "pyravel-browser-"));
    return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// The game in a phone's tab; every console error and uncaught exception is kept in errors.
export async function openGame(browser, address, query = "") {
    const page = await browser.newPage();
    await page.emulate({
        viewport: PHONE,
        userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
            "Chrome/120.0 Mobile Safari/537.36",
    });
    const errors = [];
    page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(address + query, { waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true, { timeout: DEADLINE_MS });
    return { page, errors };
}

// The running scene: nodes as on the desktop's dumps, each with its box on the page.
export async function scene(page) {
    const data = await page.evaluate(() => JSON.parse(Module.ccall("web_scene_json", "string", [], [])));
    if (!data) return [];
    return data.scene.nodes.map((node, i) => ({ ...node, page: data.page[i] }));
}

export const findVisible = (nodes, name) => nodes.find((n) => n.name === name && n.visible);

// Looks at the scene until found (which may act, and may be async) returns something; bounded by a
// generous deadline.
export async function waitForScene(page, what, found, deadline = DEADLINE_MS) {
    const end = Date.now() + deadline;
    for (;;) {
        const nodes = await scene(page);
        const result = await found(nodes);
        if (result) return result;
        if (Date.now() > end) {
            const shown = nodes.filter((n) => n.visible && n.name).map((n) => n.name).join(", ");
            // What the player would have seen, for whoever reads the failure.
            await page.screenshot({ path: path.join(OUT, "gave-up.png") });
            throw new Error(`gave up waiting for ${what}; the ${nodes.length ? nodes[0].kind : "page"} shows ${shown}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 150));
    }
}

// A finger's tap on the centre of a node's box on the page.
export async function tapNode(page, node) {
    const [x, y, w, h] = node.page;
    await page.touchscreen.tap(x + w / 2, y + h / 2);
}

// Taps the named node whenever it shows, until done(nodes) holds (a tap during an animation may be
// ignored, as a player's would).
export async function tapUntil(page, name, what, done, deadline) {
    let last = 0;
    return waitForScene(page, what, async (nodes) => {
        if (done(nodes)) return nodes;
        const node = findVisible(nodes, name);
        if (node && Date.now() - last > 1000) {
            last = Date.now();
            await tapNode(page, node);
        }
        return null;
    }, deadline);
}

export async function waitAndTap(page, name, deadline) {
    const node = await waitForScene(page, name, (nodes) => findVisible(nodes, name), deadline);
    await tapNode(page, node);
    return node;
}

export async function screenshot(page, name) {
    await page.screenshot({ path: path.join(OUT, name + ".png") });
}

// The game's store file in its IndexedDB folder.
export const STORE = "/data/com.vorn.pyravel.gamedata";

// Puts a store file in the game's IndexedDB folder (the next visit reads it).
export const replaceStore = (page, bytes) => page.evaluate((file, content) => new Promise((resolve, reject) => {
    FS.writeFile(file, new Uint8Array(content));
    FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
}), STORE, [...bytes]);

// The store file as the game wrote it: its integer entries (none before it is written).
export async function storeEntries(page) {
    const text = await page.evaluate((file) => (FS.analyzePath(file).exists ? FS.readFile(file, { encoding: "utf8" }) : ""),
        STORE);
    const entries = {};
    for (const [, key, value] of text.matchAll(/<key>([^<]+)<\/key>\s*<integer>(-?\d+)<\/integer>/g))
        entries[key] = Number(value);
    return entries;
}
