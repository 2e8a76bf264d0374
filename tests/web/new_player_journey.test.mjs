// A new player's first visit on a phone, by touch: the title, the guided first battle, its end
// popup, the shop's lesson with its purchase, and the second battle's start; then the progress is
// still there after a reload and in a new browser process. Pictures of each moment stay in OUT.
import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { after, before, test } from "node:test";
import {
    OUT, findVisible, openGame, scene, screenshot, startBrowser, startServer, storeEntries, tapNode, tapUntil,
    temporaryProfile, waitForScene,
} from "./page_driver.mjs";

// The game's clock runs this many times as fast, so the battles take seconds, not minutes.
const SPEED = "?speed=4";
const BATTLE_MS = 240000;
const HAND = "ui/tutorial_hand";
const COOLDOWN_PRICE = 248;
const kind = (nodes) => (nodes.length ? nodes[0].kind : "");
const centreX = (node) => node.page[0] + node.page[2] / 2;

// Plays a battle as a new player would: the tutorial's buttons and highlighted pathway when they
// show, otherwise a tap on the pathway of the monster nearest the elements; until the end popup.
async function playBattle(page) {
    const end = Date.now() + BATTLE_MS;
    while (Date.now() < end) {
        const nodes = await scene(page);
        if (findVisible(nodes, "end_title_result")) return nodes;
        const prompt = ["hint_ok", "tutorial_button", "tutorial_pathway"].map((n) => findVisible(nodes, n)).find(Boolean);
        if (prompt) {
            await tapNode(page, prompt);
        } else {
            const monsters = nodes.filter((n) => n.kind === "MonsterNode" && n.visible && n.page[0] > 0);
            if (monsters.length) {
                const nearest = monsters.reduce((a, b) => (a.page[0] < b.page[0] ? a : b));
                const [, y, , h] = nearest.page;
                await page.touchscreen.tap(page.viewport().width / 2, y + h / 2);
            }
        }
        await new Promise((resolve) => setTimeout(resolve, 150));
    }
    throw new Error("the battle did not end in time");
}

let server;
let profile;

before(async () => {
    rmSync(OUT, { recursive: true, force: true });
    mkdirSync(OUT, { recursive: true });
    server = await startServer();
    profile = temporaryProfile();
});

after(() => {
    server.stop();
    profile.remove();
});

test("a new player plays from the title to the second battle by touch, and the progress stays", async () => {
    let browser = await startBrowser(profile.folder);
    try {
        const { page, errors } = await openGame(browser, server.address, SPEED);
        const title = await waitForScene(page, "the title", (n) => kind(n) === "MenuScene" && findVisible(n, "startLabel") && n);
        await screenshot(page, "1-title");
        await tapNode(page, findVisible(title, "startLabel"));

        await waitForScene(page, "the guided first battle", (n) => kind(n) === "BattleScene" && findVisible(n, "tutorial_button"));
        await screenshot(page, "2-tutorial");
        const summary = await playBattle(page);
        assert.equal(findVisible(summary, "end_title_result").text.trim().toLowerCase(), "won!");
        const earned = Number(findVisible(summary, "end_coins").text);
        await screenshot(page, "3-end-popup");
        // Saved as the popup shows, or a moment later.
        const won = await waitForScene(page, "the won battle in the store", async () => {
            const entries = await storeEntries(page);
            return entries.max_level === 2 && entries;
        }, 30000);
        assert.equal(won.num_coins, 100 + earned, "the start money and the battle's coins");

        // The popup's button (and the title's, for a returning player) lead to the shop's lesson.
        const shop = await waitForScene(page, "the shop's lesson", async (nodes) => {
            if (kind(nodes) === "ShopScene" && nodes.some((x) => x.frame === HAND && x.visible)) return nodes;
            const next = ["ok", "startLabel"].map((x) => findVisible(nodes, x)).find(Boolean);
            if (next) await tapNode(page, next);
            return null;
        });
        await screenshot(page, "4-shop-lesson");
        const hand = shop.find((x) => x.frame === HAND && x.visible);
        const cooldown = findVisible(shop, "upgrade_elements_cooldown");
        assert.ok(cooldown.page[0] <= centreX(hand) && centreX(hand) <= cooldown.page[0] + cooldown.page[2],
            "the hand points at the cooldown upgrade");
        await tapNode(page, cooldown);
        const bought = await waitForScene(page, "the purchase", async () => {
            const entries = await storeEntries(page);
            return entries.elements_cooldown === 2 && entries;
        });
        assert.equal(bought.elements_cooldown, 2, "the cooldown upgrade was bought");
        assert.equal(bought.num_coins, won.num_coins - COOLDOWN_PRICE, "and paid for");

        await tapUntil(page, "battle", "the second battle", (n) => kind(n) === "BattleScene");
        await screenshot(page, "5-second-battle");
        assert.deepEqual(errors, [], "no errors on the console");

        // A reload is a new visit: a returning player's tap on the title goes to the shop.
        await page.reload({ waitUntil: "load" });
        await page.waitForFunction(() => window.Module && Module.calledRun === true);
        assert.equal((await storeEntries(page)).max_level, 2, "the store survives a reload");
    } finally {
        await browser.close();
    }

    // A new browser process on the same profile: the player's progress is still there.
    browser = await startBrowser(profile.folder);
    try {
        const { page, errors } = await openGame(browser, server.address, SPEED);
        const kept = await storeEntries(page);
        assert.equal(kept.max_level, 2, "the store survives a new browser process");
        assert.equal(kept.elements_cooldown, 2);
        await tapUntil(page, "startLabel", "the shop of a returning player", (n) => kind(n) === "ShopScene");
        await screenshot(page, "6-returning-player");
        assert.deepEqual(errors, [], "no errors on the console");
    } finally {
        await browser.close();
    }
});
