// "Copia": the papyrus's picture and its text in Unicode hieroglyphs on the
// clipboard together, so a chat gets the picture and a plain editor the
// signs. Where the browser refuses pictures, the signs alone.

import { papyrusPng } from './export.mjs';
import { t } from './messages.mjs';

/** @typedef {import('./papyrus.mjs').Papyrus} Papyrus */
/** @typedef {import('./background.mjs').Background} Background */

/**
 * The picture's scale: the screen's, as the desktop copies, within reason.
 */
function copyScale() {
    return Math.min(2, Math.max(1, Math.round(window.devicePixelRatio || 1)));
}

/**
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @param {(message: string) => void} notify
 * @param {(message: string) => void} report
 */
export async function copyPapyrus(papyrus, background, notify, report) {
    // The text of the latest run, as on the desktop: what the papyrus shows.
    const signs = papyrus.core.toHieroglyphs(papyrus.text);
    const text = new Blob([signs], { type: 'text/plain' });
    if (typeof ClipboardItem !== 'undefined' && navigator.clipboard?.write) {
        try {
            // The picture is handed over as a promise, so the clipboard is
            // claimed while the click still counts as the user's.
            const picture = papyrusPng(papyrus, background, copyScale());
            await navigator.clipboard.write([new ClipboardItem({ 'image/png': picture, 'text/plain': text })]);
            notify(t('copy.done'));
            return;
        } catch {
            // Pictures refused: the signs alone below.
        }
    }
    try {
        await navigator.clipboard.writeText(signs);
        notify(t('copy.textOnly'));
    } catch {
        report(t('copy.failed'));
    }
}
