// What the web host does around the game, in the real page on a phone's screen: a dialog's text
// field gets the page's own text box (so a phone shows its keyboard) and what is typed there is the
// field's text; a hidden tab pauses a one-player battle.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
    OUT, SOURCE, findVisible, openGame, replaceStore, screenshot, startBrowser, startServer, tapUntil,
    temporaryProfile, waitForScene,
} from "./page_driver.mjs";

const kind = (nodes) => (nodes.length ? nodes[0].kind : "");

let server;
let profile;
let browser;

before(async () => {
    rmSync(OUT, { recursive: true, force: true });
    mkdirSync(OUT, { recursive: true });
    server = await startServer();
    profile = temporaryProfile();
    browser = await startBrowser(profile.folder);
});

after(async () => {
    await browser.close();
    server.stop();
    profile.remove();
});

// The text box as the page shows it: hidden or not, its box and its text.
const textBox = (page) => page.evaluate(() => {
    const box = document.getElementById("text-box");
    const r = box.getBoundingClientRect();
    return { hidden: box.hidden, value: box.value, focused: document.activeElement === box,
        bounds: [r.left, r.top, r.width, r.height] };
});

test("a damaged store's dialog takes the address in the page's text box; a hidden tab pauses the battle", async () => {
    const { page } = await openGame(browser, server.address);
    // Once the title shows, the new player's store has been written: now it can be replaced.
    await waitForScene(page, "the title", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel"));
    // The store as a damaged file: the game asks what to do with it, with a field for an address.
    await replaceStore(page, readFileSync(path.join(SOURCE, "tests/e2e/damaged-store.gamedata")));
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true);

    const dialog = await waitForScene(page, "the damaged store's dialog", (nodes) => findVisible(nodes, "field") && nodes);
    const field = findVisible(dialog, "field");
    await waitForScene(page, "the text box", async () => !(await textBox(page)).hidden);
    const shown = await textBox(page);
    for (let i = 0; i < 4; i++)
        assert.ok(Math.abs(shown.bounds[i] - field.page[i]) < 2, `the text box lies on the field: ${shown.bounds} ${field.page}`);

    // A tap on the box (which brings a phone's keyboard up), then typing: the dialog shows the text.
    await page.touchscreen.tap(shown.bounds[0] + shown.bounds[2] / 2, shown.bounds[1] + shown.bounds[3] / 2);
    assert.ok((await textBox(page)).focused, "the tap gives the text box the keyboard");
    await page.keyboard.type("player@example.org");
    const typed = await waitForScene(page, "the typed address in the dialog",
        (nodes) => nodes.find((n) => n.visible && n.text === "player@example.org|"));
    assert.ok(typed, "the field shows what was typed, with its caret");
    await screenshot(page, "1-typed-address");

    // "Start afresh" answers the dialog: the box goes, the game starts on a new store.
    // The button whose own label says so (the dialog's text names it too).
    const inside = (node, [x, y, w, h]) =>
        node.page[0] <= x + w / 2 && x + w / 2 <= node.page[0] + node.page[2] &&
        node.page[1] <= y + h / 2 && y + h / 2 <= node.page[1] + node.page[3];
    const labels = dialog.filter((n) => n.visible && /afresh/i.test(n.text || ""));
    const afresh = dialog.find((n) => n.visible && /^button\d$/.test(n.name) && labels.some((l) => inside(n, l.page)));
    assert.ok(afresh, "the dialog offers to start afresh");
    await tapUntil(page, afresh.name, "the dialog's answer", (nodes) => !findVisible(nodes, "field"), 30000);
    await waitForScene(page, "the text box to go", async () => (await textBox(page)).hidden);
    await waitForScene(page, "the title", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel"));

    // A player past the tutorial, in a battle that takes input (its key help shows then) with no
    // hint on it: another tab in front hides this one; back in front, the battle waits on its
    // pause popup.
    await replaceStore(page, readFileSync(path.join(SOURCE, "tests/e2e/returning-player.gamedata")));
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && Module.calledRun === true);
    await tapUntil(page, "startLabel", "the shop", (n) => kind(n) === "ShopScene");
    await tapUntil(page, "battle", "the battle", (n) => kind(n) === "BattleScene");
    await tapUntil(page, "hint_ok", "the battle under way", (n) => kind(n) === "BattleScene" &&
        !n.some((node) => node.name === "hint_ok") && n.some((node) => node.name === "keyHelp"));
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === "hidden");
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === "visible");
    await waitForScene(page, "the pause popup", (n) => findVisible(n, "resume"));
    await screenshot(page, "2-paused-after-hidden");
    await other.close();
});
