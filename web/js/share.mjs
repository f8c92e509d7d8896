// A papyrus as a link: the address carries the text after "#t="
// (percent-encoded UTF-8) and "&papiro=off" when the background is hidden.
// Opening such a link shows that papyrus; "Condividi" makes one.

import { t } from './messages.mjs';

/**
 * @typedef {object} LinkState
 * @property {string} [text]        the text, when the link names one
 * @property {boolean} [papyrusShown]  the background's state, when the link names it
 * @property {boolean} malformed    some part could not be read and was left out
 */

/**
 * Reads a link's fragment. Nothing in it is ever run or put into the page
 * as markup: the text comes back as a plain string.
 * @param {string} hash  location.hash, with or without its '#'
 * @returns {LinkState}
 */
export function parseLink(hash) {
    /** @type {LinkState} */
    const state = { malformed: false };
    const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
    if (fragment === '')
        return state;
    for (const part of fragment.split('&')) {
        if (part === '')
            continue;
        const equals = part.indexOf('=');
        const key = equals < 0 ? part : part.slice(0, equals);
        const raw = equals < 0 ? undefined : part.slice(equals + 1);
        if (key === 't') {
            try {
                if (raw === undefined)
                    throw new URIError('no value');
                state.text = decodeURIComponent(raw);
            } catch {
                state.malformed = true;
            }
        } else if (key === 'papiro') {
            if (raw === 'on' || raw === 'off')
                state.papyrusShown = raw === 'on';
            else
                state.malformed = true;
        }
        // Other keys belong to someone else (a site's own tracking, say): left alone.
    }
    return state;
}

/**
 * The link that opens this papyrus: this page's address with the text, and
 * the background's state where it is not the default.
 * @param {string} pageAddress  the page's address; any fragment is replaced
 * @param {string} text
 * @param {boolean} papyrusShown
 */
export function makeLink(pageAddress, text, papyrusShown) {
    const base = pageAddress.split('#')[0];
    return `${base}#t=${encodeURIComponent(text)}${papyrusShown ? '' : '&papiro=off'}`;
}

/**
 * Whether a text is one the text box itself can hold beyond the limit: the
 * page's sample, which starts there as on the desktop, or what is left of it
 * after deleting (the only edit the box allows beyond the limit). A link that
 * "Condividi" made from such a text opens it again.
 * @param {string} text
 * @param {string} sample  the text box's own text
 */
export function keptFromSample(text, sample) {
    // A text box holds its line breaks as LF alone.
    const wanted = Array.from(text.replace(/\r\n?/g, '\n'));
    const held = Array.from(sample.replace(/\r\n?/g, '\n'));
    let next = 0;
    for (const character of held) {
        if (next < wanted.length && character === wanted[next])
            ++next;
    }
    return next === wanted.length;
}

/**
 * "Condividi": the system's share sheet where there is one, the clipboard
 * otherwise. A chosen picture cannot travel in a link; the user is told.
 * @param {object} parts
 * @param {string} parts.link
 * @param {boolean} parts.pictureLeftOut
 * @param {(message: string) => void} parts.notify
 * @param {(message: string) => void} parts.report
 */
export async function shareLink({ link, pictureLeftOut, notify, report }) {
    const leftOut = pictureLeftOut ? ` ${t('share.pictureLeftOut')}` : '';
    if (typeof navigator.share === 'function') {
        const data = { title: t('share.title'), url: link };
        if (!navigator.canShare || navigator.canShare(data)) {
            try {
                await navigator.share(data);
                if (leftOut)
                    notify(leftOut.trim());
                return;
            } catch (error) {
                // The user closed the sheet: nothing to do. Any other refusal
                // falls back to the clipboard.
                if (error instanceof DOMException && error.name === 'AbortError')
                    return;
            }
        }
    }
    try {
        await navigator.clipboard.writeText(link);
        notify(t('share.copied') + leftOut);
    } catch {
        report(`${t('share.failed')} ${link}`);
    }
}
