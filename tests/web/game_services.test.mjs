// The game services from a browser: a desktop game signed in online saves its game on the match
// service and shows a code to link another device (tests/web/desktop_services_player.py, with the
// lobby, PostgreSQL and Redis it starts on loopback); the page, told the lobby's WebSocket port,
// types that code, is signed in to the same account, loads the desktop's saved game and finds the
// desktop player on the leaderboard. The secret and the loaded game are in the browser's store, and
// still there on the next visit.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
    OUT, SOURCE, findVisible, openGame, scene, screenshot, startBrowser, startServer, tapNode, tapUntil,
    temporaryProfile, waitForScene,
} from "./page_driver.mjs";

const DESKTOP = process.env.PYRAVEL_DESKTOP_BUILD;
const STORE_TOOL = path.join(DESKTOP, "tools/store/pyravel-store");
const STORE = "/data/com.vorn.pyravel.gamedata";
const ACCOUNT = "/data/account.txt";
const kind = (nodes) => (nodes.length ? nodes[0].kind : "");
const texts = (nodes) => nodes.filter((n) => n.visible && n.text).map((n) => n.text).join(" | ");
const showing = (pattern) => (nodes) => pattern.test(texts(nodes)) && nodes;

let desktop;
let server;
let profile;
let browser;

// The desktop's side, until it prints what the browser needs; ended (its servers with it) after.
function startDesktop() {
    const child = spawn("python3", [path.join(SOURCE, "tests/web/desktop_services_player.py"), path.join(OUT, "desktop")], {
        stdio: ["pipe", "pipe", "inherit"],
        env: { ...process.env, PYTHONDONTWRITEBYTECODE: "1", PYRAVEL_GAME: path.join(DESKTOP, "pyravel"),
            PYRAVEL_STORE_TOOL: STORE_TOOL, PYRAVEL_LOBBY: path.join(DESKTOP, "tools/lobby/pyravel-lobby") },
    });
    const ended = new Promise((resolve) => child.on("exit", resolve));
    const ready = new Promise((resolve, reject) => {
        let text = "";
        child.stdout.on("data", (chunk) => {
            text += chunk;
            if (text.includes("\n")) resolve(JSON.parse(text.split("\n")[0]));
        });
        child.on("exit", (code) => reject(new Error("the desktop's side ended with " + code + " before its code")));
    });
    return { ready, stop: () => { child.stdin.end(); return ended; } };
}

// A file of the game's folder in the page (which IndexedDB fills at each visit), "" when absent.
const pageFile = (page, file) => page.evaluate((name) =>
    (FS.analyzePath(name).exists ? FS.readFile(name, { encoding: "utf8" }) : ""), file);

// The store's entries as the store tool reads them (it checks the signature too).
async function storeEntries(page) {
    const bytes = await page.evaluate((name) => [...FS.readFile(name)], STORE);
    const copy = path.join(OUT, "browser.gamedata");
    writeFileSync(copy, Buffer.from(bytes));
    return JSON.parse(execFileSync(STORE_TOOL, ["show", copy], { encoding: "utf8" }));
}

before(async () => {
    rmSync(OUT, { recursive: true, force: true });
    mkdirSync(OUT, { recursive: true });
    desktop = startDesktop();
    server = await startServer();
    profile = temporaryProfile();
    browser = await startBrowser(profile.folder);
});

after(async () => {
    await browser?.close();
    server?.stop();
    profile?.remove();
    await desktop?.stop();
});

test("a browser linked by the desktop's code loads the desktop's saved game and ranks its player", async () => {
    const shared = await desktop.ready;
    const { page, errors } = await openGame(browser, server.address, `?lobby=127.0.0.1:${shared.websocketPort}`);
    const logged = [];
    page.on("console", (message) => logged.push(message.text()));
    // A player past the tutorial, at a lower level than the desktop's saved game.
    await waitForScene(page, "the title", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel"));
    await page.evaluate((file, content) => new Promise((resolve, reject) => {
        FS.writeFile(file, new Uint8Array(content));
        FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
    }), STORE, [...readFileSync(path.join(SOURCE, "tests/e2e/returning-player.gamedata"))]);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true);
    const before = (await storeEntries(page)).max_level;
    assert.ok(before < shared.level, `the browser starts below the desktop's level (${before})`);

    // The panel's sign-in, "I have a code", the code typed in the page's text box.
    await tapUntil(page, "startLabel", "the shop", (n) => kind(n) === "ShopScene");
    await tapUntil(page, "gameServices", "the game services' panel", (n) => findVisible(n, "gameServices_login"));
    await tapUntil(page, "gameServices_login", "the sign-in dialog", showing(/I have a code/i));
    await tapUntil(page, "button1", "the code's dialog", (n) => findVisible(n, "field"));
    const box = await page.waitForSelector("#text-box:not([hidden])");
    await box.tap();
    await page.keyboard.type(shared.code.toLowerCase().slice(0, 4) + "-" + shared.code.slice(4));
    await screenshot(page, "1-code-typed");
    await page.keyboard.press("Enter");
    await waitForScene(page, "the account in the browser's store", async () => (await pageFile(page, ACCOUNT)) !== "");
    const [account, secret, name] = (await pageFile(page, ACCOUNT)).split("\n");
    assert.equal(account, shared.account, "the browser signed in to the desktop's account");
    assert.equal(name, shared.name);
    assert.match(secret, /^[0-9a-f]{32}$/, "a 128-bit secret of the browser's own");
    await waitForScene(page, "the panel signed in as the account",
        (n) => new RegExp(`signed in as ${shared.name}`, "i").test(findVisible(n, "gameServices_account")?.text ?? ""));

    // The desktop's saved game, listed with its level, loaded over the browser's store.
    await tapUntil(page, "gameServices_snapshots", "the account's saved games", showing(/Load 1/i));
    const listed = texts(await scene(page));
    assert.match(listed, new RegExp(`Level ${shared.level}\\b`, "i"), listed);
    await screenshot(page, "2-saved-games");
    await tapUntil(page, "button1", "the word that it loaded", showing(/saved game was loaded/i));
    await screenshot(page, "3-loaded");
    await tapUntil(page, "button0", "the menu with the loaded game", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel"));
    assert.equal((await storeEntries(page)).max_level, shared.level, "the desktop's saved game replaced the browser's store");

    // The next visit reads both from IndexedDB: still signed in, still the loaded game.
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true);
    assert.equal((await pageFile(page, ACCOUNT)).split("\n")[0], shared.account, "the account outlives the visit");
    assert.equal((await storeEntries(page)).max_level, shared.level, "the loaded game outlives the visit");

    // The leaderboard, from the service: the desktop's player at the desktop's level.
    await tapUntil(page, "startLabel", "the shop", (n) => kind(n) === "ShopScene");
    await tapUntil(page, "gameServices", "the game services' panel", (n) => findVisible(n, "gameServices_leaderboards"));
    const board = await tapUntil(page, "gameServices_leaderboards", "the leaderboard",
        (n) => findVisible(n, "leaderboard_row_0_name"));
    assert.equal(findVisible(board, "leaderboard_row_0_name").text.toLowerCase(), shared.name.toLowerCase(), texts(board));
    assert.equal(findVisible(board, "leaderboard_row_0_level").text, String(shared.level), texts(board));
    assert.ok(!findVisible(board, "leaderboard_offline"), "the board came from the service");
    // The picture once the popup has grown to its size (its box the same in two looks in a row).
    let last = "";
    await waitForScene(page, "the leaderboard at rest", (nodes) => {
        const box = JSON.stringify(findVisible(nodes, "leaderboard_ok")?.page);
        const still = box === last;
        last = box;
        return still;
    });
    await screenshot(page, "4-leaderboard");

    assert.ok(!texts(board).includes(secret) && !logged.some((line) => line.includes(secret)),
        "the secret is never shown or logged");
    assert.deepEqual(errors, [], "no errors in the page's console");
});
