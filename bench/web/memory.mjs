// node bench/web/memory.mjs [ROUNDS] [EVERY] [ACTIONS]: the web page's memory
// over many rounds of use without a reload, in one headless Chromium. A round:
// a new background picture chosen with "Cambia Papiro"'s file chooser, a link
// opened, some typing, "Salva immagine…" (PNG at 2×), "Copia" and the chart
// opened and closed, each through the page's own controls and waited for.
// Every EVERY rounds (default 100), and at round 200, prints the page's
// renderer resident memory as it is and after a forced garbage collection
// (from /proc), the JavaScript heap after that collection, the page's nodes,
// documents and listeners, and the seconds a round took since the last line;
// at the end, the growth between the 200th round and the last. ACTIONS, comma-
// separated, keeps only some of them (background, link, typing, save, copy,
// chart), to tell which one holds memory. Last, the renderer after a simulated
// critical memory-pressure signal, which empties Chromium's caches: what is
// left is what the page holds. With PRESSURE=1 that signal is sent at every
// line too, and the growth is also given for what is left after it: what the
// page itself holds over the rounds, with the caches the browser would give
// back set aside. The rounds run inside the page, a batch per call: a round
// costs the page's own work, not the driver's round trips. Needs the built
// site (bash scripts/web.sh --build-only) and npm ci.

import { chromium } from 'playwright-core';
import { chromiumFlags, site } from '../../tests/web/harness.mjs';
import { memoryMarker, rendererMegabytes } from '../../tests/web/resident.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 2000);
const every = Number(process.argv[3] ?? 100);
const actions = [...new Set((process.argv[4] ?? 'background,link,typing,save,copy,chart').split(','))];
const pressureEveryLine = process.env.PRESSURE === '1';

const { server, url } = await serve(site, 0);
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    // gc() in workers too, which the page's collection does not reach.
    args: [...chromiumFlags, memoryMarker, '--js-flags=--expose-gc'],
});
try {
    const context = await browser.newContext({ locale: 'it-IT', permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await context.newPage();
    /** @type {string[]} */
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    // Each save's file, once the browser has written it, goes at once.
    let downloads = 0;
    page.on('download', (download) => {
        ++downloads;
        void download.path().then(() => download.delete());
    });
    await page.goto(url);
    await page.waitForSelector('html[data-ready]');
    await page.fill('#Testo', 'Ciao Roma antica');
    await page.click('#traduci');
    const session = await context.newCDPSession(page);

    // Two pictures of a photograph's kind, made once by the browser and kept
    // by the driver's script in the page.
    await page.evaluate(async () => {
        const files = [];
        for (const [type, width, height] of /** @type {const} */ ([
            ['image/jpeg', 1600, 1200],
            ['image/png', 800, 600],
        ])) {
            const canvas = new OffscreenCanvas(width, height);
            const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
            const gradient = context.createLinearGradient(0, 0, width, height);
            gradient.addColorStop(0, type === 'image/png' ? '#c8a060' : '#6080c0');
            gradient.addColorStop(1, '#402010');
            context.fillStyle = gradient;
            context.fillRect(0, 0, width, height);
            const blob = await canvas.convertToBlob({ type, quality: 0.9 });
            files.push(new File([blob], `sfondo${files.length}.${type.slice(6)}`, { type }));
        }
        /** @type {any} */ (window).benchPictures = files;
    });

    /**
     * Rounds `from` to `to` (excluded), in the page.
     * @param {number} from
     * @param {number} to
     */
    const play = (from, to) =>
        page.evaluate(
            async ({ from, to, actions }) => {
                const files = /** @type {File[]} */ (/** @type {any} */ (window).benchPictures);
                const byId = (/** @type {string} */ id) => /** @type {HTMLElement} */ (document.getElementById(id));
                const click = (/** @type {string} */ selector) =>
                    /** @type {HTMLElement} */ (document.querySelector(selector)).click();
                const notice = /** @type {HTMLElement} */ (document.querySelector('#avviso .messaggio'));
                const until = (/** @type {() => unknown} */ done, /** @type {string} */ what) =>
                    new Promise((resolve, reject) => {
                        const given = Date.now();
                        const tick = () => {
                            if (document.querySelector('#ErrorReport[open]'))
                                reject(new Error(`${what}: ${byId('ErrorReport').textContent}`));
                            else if (done()) resolve(undefined);
                            else if (Date.now() - given > 60000) reject(new Error(`${what}: no end`));
                            else setTimeout(tick, 5);
                        };
                        tick();
                    });
                /** The notice a command ends with. */
                const noticed = async (/** @type {() => void} */ command, /** @type {string} */ start) => {
                    notice.textContent = '';
                    command();
                    await until(() => notice.textContent?.startsWith(start), start);
                };
                for (let round = from; round < to; ++round) {
                    for (const action of actions) {
                        if (action === 'background') {
                            const image = /** @type {HTMLImageElement} */ (byId('sfondo'));
                            const shown = image.currentSrc;
                            const picker = /** @type {HTMLInputElement} */ (byId('ApriSfondo'));
                            const transfer = new DataTransfer();
                            transfer.items.add(files[round % files.length]);
                            picker.files = transfer.files;
                            picker.dispatchEvent(new Event('change', { bubbles: true }));
                            await until(() => image.currentSrc !== shown && image.complete, 'background');
                        } else if (action === 'link') {
                            const text = `Giro ${round} sul Nilo`;
                            location.hash = `#t=${encodeURIComponent(text)}`;
                            await until(
                                () => /** @type {HTMLTextAreaElement} */ (byId('Testo')).value === text,
                                'link',
                            );
                        } else if (action === 'typing') {
                            const box = /** @type {HTMLTextAreaElement} */ (byId('Testo'));
                            box.focus();
                            box.setSelectionRange(box.value.length, box.value.length);
                            // As keys do: one input event per character.
                            for (const character of ' e via') document.execCommand('insertText', false, character);
                            await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
                        } else if (action === 'save') {
                            click('[data-command="salvaImmagine1"]');
                            /** @type {HTMLInputElement} */ (
                                document.querySelector('#SalvaImmagine input[value="png"]')
                            ).checked = true;
                            await noticed(() => click('#SalvaImmagine button[type="submit"]'), 'Immagine salvata');
                        } else if (action === 'copy') {
                            await noticed(() => click('[data-command="copia1"]'), 'Papiro copiato');
                        } else if (action === 'chart') {
                            const chart = /** @type {HTMLDialogElement} */ (byId('Lettere'));
                            click('[data-command="alfabeto1"]');
                            await until(() => chart.open, 'chart');
                            await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
                            click('#Lettere .chiudi');
                            await until(() => !chart.open, 'chart closed');
                        }
                    }
                }
            },
            { from, to, actions },
        );

    // What of the memory is the browser's caches, which it empties when the
    // machine runs short of memory, rather than memory held by the page.
    const afterPressure = async () => {
        await session.send('Memory.simulatePressureNotification', { level: 'critical' });
        await page.waitForTimeout(2000);
        await session.send('HeapProfiler.collectGarbage');
        await page.waitForTimeout(500);
        return rendererMegabytes();
    };
    const measure = async () => {
        const raw = rendererMegabytes();
        await session.send('HeapProfiler.collectGarbage');
        await page.waitForTimeout(500);
        const pageCollected = rendererMegabytes();
        for (const worker of page.workers())
            await worker.evaluate(() => /** @type {any} */ (globalThis).gc?.()).catch(() => undefined);
        await page.waitForTimeout(500);
        const collected = rendererMegabytes();
        const { usedSize } = await session.send('Runtime.getHeapUsage');
        // What the page's script can hold besides its heap: nodes, documents and listeners.
        const { documents, nodes, jsEventListeners } = await session.send('Memory.getDOMCounters');
        const relieved = pressureEveryLine ? await afterPressure() : Number.NaN;
        return {
            raw,
            pageCollected,
            collected,
            relieved,
            heap: usedSize / 2 ** 20,
            dom: `${nodes} / ${documents} / ${jsEventListeners}`,
            workers: page.workers().length,
        };
    };
    /** @type {Map<number, number>} */
    const resident = new Map();
    /** @type {Map<number, number>} */
    const relievedAt = new Map();
    const started = Date.now();
    let playing = 0;
    let lastRound = 0;
    console.log(`actions: ${actions.join(', ')}`);
    console.log(
        `| rounds | RSS after GC | raw RSS | after the page GC only | workers | JS heap after GC | nodes / documents / listeners | minutes | s per round |${pressureEveryLine ? ' after a pressure signal |' : ''}\n|---|---|---|---|---|---|---|---|---|${pressureEveryLine ? '---|' : ''}`,
    );
    for (let round = 0; round <= rounds;) {
        const { raw, pageCollected, collected, relieved, heap, dom, workers } = await measure();
        resident.set(round, collected);
        relievedAt.set(round, relieved);
        const perRound = round > lastRound ? (playing / (round - lastRound) / 1000).toFixed(2) : '';
        console.log(
            `| ${round} | ${collected.toFixed(1)} MB | ${raw.toFixed(1)} MB | ${pageCollected.toFixed(1)} MB | ${workers} | ${heap.toFixed(1)} MB | ${dom} | ${((Date.now() - started) / 60000).toFixed(1)} | ${perRound} |${pressureEveryLine ? ` ${relieved.toFixed(1)} MB |` : ''}`,
        );
        if (round === rounds) break;
        const next = Math.min(rounds, round < 200 && round + every > 200 ? 200 : round + every);
        const began = Date.now();
        await play(round, next);
        playing = Date.now() - began;
        lastRound = round;
        round = next;
    }
    const from = Math.min(200, rounds);
    /** @param {string} what @param {Map<number, number>} values */
    const growth = (what, values) => {
        const first = values.get(from);
        const last = values.get(rounds);
        if (first && last)
            console.log(
                `growth ${what} from round ${from} to ${rounds}: ${(((last - first) / first) * 100).toFixed(1)} % (target within 10 %)`,
            );
    };
    growth('after GC', resident);
    if (pressureEveryLine) growth('after a pressure signal', relievedAt);
    else console.log(`after a critical memory-pressure signal: ${(await afterPressure()).toFixed(1)} MB`);
    console.log(`files saved: ${downloads}`);
    if (errors.length) console.log(`page errors: ${errors.join('; ')}`);
} finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
}
