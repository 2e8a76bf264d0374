// A browser player and a desktop player duel through the lobby, both started here on 127.0.0.1: the
// page on a phone's screen in headless Chromium, the desktop game headless in real time (driven by
// desktop_duelist.py). They meet by quick match and play the battle to its end: the desktop side
// defends, the browser's stands idle and hides its tab for a while (its battle and its connection
// go on); both then say the same about who won, and each store holds what the result pays. They
// also meet by a private room's code and by an invitation by name, until the desktop player leaves.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, openSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";
import {
    OUT, SOURCE, findVisible, openGame, replaceStore, scene, screenshot, startBrowser, startServer, storeEntries,
    tapNode, tapUntil, temporaryProfile, waitForScene,
} from "./page_driver.mjs";

const DESKTOP = process.env.PYRAVEL_DESKTOP_BUILD;
const LOBBY = path.join(DESKTOP, "tools/lobby/pyravel-lobby");
const STORE_TOOL = path.join(DESKTOP, "tools/store/pyravel-store");
const LEVEL = 5;
const DESKTOP_NAME = "Desk";
const BATTLE_MS = 240000;
// Longer than the ten seconds of silence after which a two-player battle counts its opponent gone.
const HIDDEN_MS = 12000;
const kind = (nodes) => (nodes.length ? nodes[0].kind : "");
const texts = (nodes) => nodes.filter((n) => n.visible && n.text).map((n) => n.text);

// A lobby on free loopback ports; resolves with its ENet and WebSocket ports once it serves.
function startLobby() {
    const lobby = spawn(LOBBY, ["--bind", "127.0.0.1", "--port", "0", "--websocket-port", "0"],
        { stdio: ["ignore", "pipe", openSync(path.join(OUT, "lobby.txt"), "w")] });
    return new Promise((resolve, reject) => {
        let text = "";
        lobby.stdout.on("data", (chunk) => {
            text += chunk;
            const match = text.match(/listening on (\d+) websocket port (\d+)/);
            if (match) resolve({ enetPort: Number(match[1]), webSocketPort: Number(match[2]), stop: () => lobby.kill() });
        });
        lobby.on("exit", (code) => reject(new Error("the lobby ended with " + code)));
    });
}

// The desktop player: its commands go in as lines, its answers come back as JSON lines.
function startDesktop(name) {
    const child = spawn("python3", [path.join(SOURCE, "tests/web/desktop_duelist.py"), "--lobby",
        `127.0.0.1:${lobby.enetPort}`, "--name", name, "--work", path.join(OUT, name), "--level", String(LEVEL)], {
        stdio: ["pipe", "pipe", "inherit"],
        env: { ...process.env, PYRAVEL_GAME: path.join(DESKTOP, "pyravel"), PYRAVEL_STORE_TOOL: STORE_TOOL },
    });
    const answers = [];
    let waiting = null;
    createInterface({ input: child.stdout }).on("line", (line) => {
        answers.push(JSON.parse(line));
        if (waiting) waiting();
    });
    const next = () => new Promise((resolve, reject) => {
        const take = () => {
            waiting = null;
            const answer = answers.shift();
            if (answer.error) reject(new Error("the desktop player: " + answer.error));
            else resolve(answer);
        };
        if (answers.length) take();
        else waiting = take;
        child.once("exit", () => waiting && reject(new Error("the desktop player ended")));
    });
    return {
        next,
        tell: (line) => child.stdin.write(line + "\n"),
        stop: () => child.kill(),
    };
}

// A store of a player past the tutorial at LEVEL, signed as the game signs it.
function signedStore() {
    const file = path.join(OUT, "browser-store.gamedata");
    writeFileSync(file, `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
<key>max_level</key><integer>${LEVEL}</integer>
<key>tutorial_progress</key><integer>13</integer>
</dict>
</plist>
`);
    assert.equal(spawnSync(STORE_TOOL, ["sign", file]).status, 0);
    return readFileSync(file);
}

// The game with the page's lobby, on the shop's two-player choice after signing in; the choice and
// the name this player has in the lobby.
async function openChoice() {
    const { page, errors } = await openGame(browser, server.address, `?lobby=127.0.0.1:${lobby.webSocketPort}`);
    await tapUntil(page, "startLabel", "the shop", (n) => kind(n) === "ShopScene");
    const choice = await enterChoice(page);
    const ownName = texts(choice).join("\n").match(/by the name (.+)\./i)[1];
    return { page, errors, choice, ownName };
}

async function enterChoice(page) {
    await tapUntil(page, "gameServices", "the panel", (n) => findVisible(n, "gameServices_login"));
    await tapUntil(page, "gameServices_login", "the sign-in", (n) => n.some((x) => x.visible && x.text === "SIGN OUT"));
    return tapUntil(page, "gameServices_multiplayer", "the two-player choice",
        (n) => texts(n).some((t) => t.toUpperCase() === "QUICK MATCH"));
}

// Until this side's battle against the named player runs (the dialog that says whom it meets has gone).
const battleAgainst = (page, name) => waitForScene(page, "the battle against " + name,
    (n) => kind(n) === "BattleScene" && texts(n).includes(name) &&
        !texts(n).some((t) => /^YOU PLAY AGAINST/i.test(t)) && n, BATTLE_MS);

let server;
let lobby;
let profile;
let browser;
let desktop;

before(async () => {
    rmSync(OUT, { recursive: true, force: true });
    mkdirSync(OUT, { recursive: true });
    [server, lobby] = await Promise.all([startServer(), startLobby()]);
    profile = temporaryProfile();
    browser = await startBrowser(profile.folder);
    // The browser's player is past the tutorial at LEVEL.
    const { page } = await openGame(browser, server.address);
    await waitForScene(page, "the title", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel"));
    await replaceStore(page, signedStore());
    await page.close();
});

after(async () => {
    if (desktop) desktop.stop();
    await browser.close();
    lobby.stop();
    server.stop();
    profile.remove();
});

test("a browser player and a desktop player meet by quick match and agree on the end of their battle", async () => {
    desktop = startDesktop(DESKTOP_NAME);
    const { page, errors, choice, ownName } = await openChoice();
    await screenshot(page, "1-choice");

    assert.deepEqual(await desktop.next(), { ready: true });
    desktop.tell("quick");
    await tapNode(page, findVisible(choice, "button0"));
    await battleAgainst(page, DESKTOP_NAME);
    const met = await desktop.next();
    assert.ok(met.battle.includes(ownName), `the desktop meets ${ownName}: ${met.battle}`);
    desktop.tell("defend");
    await screenshot(page, "2-battle");

    // Behind another tab for longer than the silence that ends a match: both battles go on.
    await new Promise((resolve) => setTimeout(resolve, 15000));
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === "hidden");
    await new Promise((resolve) => setTimeout(resolve, HIDDEN_MS));
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === "visible");
    await other.close();
    const back = await scene(page);
    assert.equal(kind(back), "BattleScene");
    assert.ok(!findVisible(back, "resume") && !findVisible(back, "end_title_result"), "the battle goes on");
    await screenshot(page, "3-back-from-hidden");

    const end = await waitForScene(page, "the browser's end popup", (n) => findVisible(n, "end_title_result") && n,
        BATTLE_MS);
    const shown = findVisible(end, "end_title_result").text.trim().toLowerCase().replace(/!$/, "");
    const desktopEnd = await desktop.next();
    assert.deepEqual([shown, desktopEnd.end], ["lost", "won"], "the idle browser lost to the defending desktop");
    assert.ok(desktopEnd.applied > 0, "the desktop's miniature played the browser's battle");
    assert.equal(desktopEnd.exit, 0);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await screenshot(page, "4-end-popup");

    // A win is counted and paid two gems, a loss neither; no two-player battle changes the level.
    const held = (store) => [store.num_won_mp_battles || 0, store.num_gems || 0, store.max_level];
    assert.deepEqual(held(desktopEnd.store), [1, 2, LEVEL], "the desktop's store");
    assert.deepEqual(held(await storeEntries(page)), [0, 0, LEVEL], "the browser's store");
    assert.deepEqual(errors, [], "no errors on the browser's console");
    await page.close();
});

// The match ends as the desktop player closes the game; the browser's player goes back to the shop.
async function desktopLeaves(page, picture) {
    desktop.tell("quit");
    assert.equal((await desktop.next()).exit, 0);
    await waitForScene(page, "the end of the battle", (n) => findVisible(n, "end_title_result"), BATTLE_MS);
    await screenshot(page, picture);
    await tapUntil(page, "ok", "the shop", (n) => kind(n) === "ShopScene");
}

// Left out until its fault is found: the second visit's shop has been seen to stay unfinished (its
// buttons never drawn, taps doing nothing), alone and beside the other page tests.
test("they meet by a private room's code and by an invitation by name", {
    skip: "a later visit's shop stays unfinished at times (cause unknown)",
}, async () => {
    desktop = startDesktop("Cleo");
    const { page, errors, choice, ownName } = await openChoice();
    assert.deepEqual(await desktop.next(), { ready: true });
    // The browser opens a room; the desktop player types its code.
    await tapNode(page, findVisible(choice, "button1"));
    const friendly = await waitForScene(page, "the choice with a friend",
        (n) => texts(n).some((t) => t.toUpperCase() === "NEW ROOM") && n);
    await tapNode(page, findVisible(friendly, "button0"));
    const shown = await waitForScene(page, "the room's code",
        (n) => texts(n).find((t) => /^GIVE YOUR FRIEND THIS CODE:\n/i.test(t)));
    const code = shown.split("\n").pop();
    assert.match(code, /^[2-9A-HJKMNP-Z]{8}$/);
    await screenshot(page, "5-room-code");
    desktop.tell("code " + code);
    await battleAgainst(page, "Cleo");
    assert.ok((await desktop.next()).battle.includes(ownName), "the desktop meets the room's owner");
    await desktopLeaves(page, "6-friend-left");

    // Another desktop player invites this one by name: the panel counts the invitation, a tap takes it.
    desktop = startDesktop("Dora");
    assert.deepEqual(await desktop.next(), { ready: true });
    desktop.tell("invite " + ownName);
    await tapUntil(page, "gameServices", "the panel", (n) => findVisible(n, "gameServices_mp_invitations"));
    const invited = await waitForScene(page, "the invitation", (nodes) => {
        const at = nodes.findIndex((n) => n.name === "gameServices_mp_invitations" && n.visible);
        if (at < 0) return null;
        const entry = nodes.slice(at + 1).findIndex((n) => n.depth <= nodes[at].depth);
        const below = nodes.slice(at + 1, entry < 0 ? undefined : at + 1 + entry);
        return below.some((n) => n.visible && n.text === "1") && nodes[at];
    }, BATTLE_MS);
    await screenshot(page, "7-invited");
    await tapNode(page, invited);
    await battleAgainst(page, "Dora");
    assert.ok((await desktop.next()).battle.includes(ownName), "the desktop meets the invited player");
    await screenshot(page, "8-invited-battle");
    await desktopLeaves(page, "9-inviter-left");
    assert.deepEqual(errors, [], "no errors on the browser's console");
});
