// The resident memory of a page's renderer, read from /proc: a browser
// started with the marker flag is found by it, and its largest renderer is
// the page's.

import { readFileSync, readdirSync } from 'node:fs';

/** A flag of no meaning to Chromium that finds this run's browser. */
export const memoryMarker = `--nerumbo-memory-run=${process.pid}`;

/** @param {number} pid */
function status(pid) {
    try {
        return readFileSync(`/proc/${pid}/status`, 'utf8');
    } catch {
        return '';
    }
}

/** @param {number} pid */
function commandLine(pid) {
    try {
        // A child may have rewritten its title as one line of arguments.
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch {
        return [];
    }
}

/**
 * The resident memory of the largest renderer of the browser started with
 * `memoryMarker` among its flags, in MB.
 */
export function rendererMegabytes() {
    const pids = readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);
    const parent = new Map(pids.map((pid) => [pid, Number(/PPid:\s+(\d+)/.exec(status(pid))?.[1] ?? 0)]));
    const browser = pids.find((pid) => {
        const line = commandLine(pid);
        return line.includes(memoryMarker) && !line.some((arg) => arg.startsWith('--type='));
    });
    if (browser === undefined) throw new Error('no browser process with the memory marker');
    const descends = (/** @type {number} */ pid) => {
        for (let at = parent.get(pid); at; at = parent.get(at)) if (at === browser) return true;
        return false;
    };
    let largest = 0;
    for (const pid of pids) {
        if (!commandLine(pid).includes('--type=renderer') || !descends(pid)) continue;
        largest = Math.max(largest, Number(/VmRSS:\s+(\d+)/.exec(status(pid))?.[1] ?? 0));
    }
    if (largest === 0) throw new Error('no renderer found');
    return largest / 1024;
}
