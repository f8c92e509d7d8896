// The page's glue: loads the core and the glyph drawings, makes each part
// and binds the commands to them.

import { loadCore } from './core.mjs';
import { loadGlyphs } from './glyphs.mjs';
import { t } from './messages.mjs';
import { Notices } from './notice.mjs';
import { Papyrus, readyCanvas } from './papyrus.mjs';
import { Background } from './background.mjs';
import { TextBox } from './textbox.mjs';
import { Chart } from './chart.mjs';
import { SaveDialog } from './export.mjs';
import { copyPapyrus } from './clipboard.mjs';
import { printPapyrus, watchPrinting } from './print.mjs';
import { CommandMenu } from './menu.mjs';
import { keptFromSample, makeLink, parseLink, shareLink } from './share.mjs';
import { Zoom } from './zoom.mjs';
import { SheetArt } from './sheetart.mjs';
import { CartoucheDialog } from './cartouche.mjs';
import { ClassSheetsDialog } from './classsheets.mjs';

/** How long after starting the page waits for a first papyrus before readying the rest anyway, in ms. */
const QuietDelay = 3000;

/**
 * An element the page must have; each caller knows its kind.
 * @param {string} id
 * @returns {any}
 */
function byId(id) {
    const element = document.getElementById(id);
    if (!element) throw new Error(`#${id} missing`);
    return element;
}

async function start() {
    const notices = new Notices({ errorDialog: byId('ErrorReport'), status: byId('avviso') });
    /** @type {HTMLElement} */
    const root = byId('Papiro');
    // A press of the button while the page is still loading is not lost:
    // the text is written as soon as the papyrus can take it.
    /** @type {(() => void) | null} */
    let translateNow = null;
    let pressedEarly = false;
    byId('traduci').addEventListener('click', () => {
        if (translateNow) translateNow();
        else pressedEarly = true;
    });

    readyCanvas(byId('glifi'));
    let core;
    let art;
    try {
        [core, art] = await Promise.all([loadCore(), loadGlyphs('img/glyphs.svg', document.body)]);
    } catch {
        byId('attesa').textContent = t('page.broken');
        return;
    }
    byId('attesa').remove();

    const papyrus = new Papyrus({
        core,
        art,
        root,
        rulesLayer: byId('righe'),
        canvas: byId('glifi'),
        layer: byId('strato'),
        tooltip: byId('suggerimento'),
    });
    new Zoom({
        view: byId('vista'),
        scroller: byId('scorri'),
        papyrus: root,
        controls: byId('ingrandimento'),
        width: papyrus.width,
        onZoom: (zoomed) => papyrus.setZoomed(zoomed),
        onTap: (x, y) => papyrus.tapAt(x, y),
    });
    const background = new Background({
        image: byId('sfondo'),
        picker: byId('ApriSfondo'),
        report: notices.report,
        notify: notices.notify,
        size: { width: papyrus.width, height: papyrus.height },
    });

    // The papyrus follows the text as it is typed, once per frame at most:
    // a burst of keys, or a long paste, is one layout and one paint.
    let writing = false;
    const textBox = new TextBox({
        core,
        field: byId('Testo'),
        count: byId('conteggio'),
        status: byId('limite'),
        onEdit: () => {
            if (writing) return;
            writing = true;
            requestAnimationFrame(() => {
                writing = false;
                papyrus.write(textBox.value);
            });
        },
    });
    translateNow = () => papyrus.write(textBox.value);

    const chart = new Chart({ core, art, dialog: byId('Lettere') });
    const save = new SaveDialog({
        dialog: byId('SalvaImmagine'),
        papyrus,
        background,
        report: notices.report,
        notify: notices.notify,
    });
    const copy = () => void copyPapyrus(papyrus, background, notices.notify, notices.report);
    const share = () =>
        void shareLink({
            link: makeLink(location.href, papyrus.text, background.shown),
            pictureLeftOut: !background.isStored,
            notify: notices.notify,
            report: notices.report,
        });
    const sheetArt = new SheetArt(art, core.glyphNames);
    const cartouche = new CartoucheDialog({
        dialog: byId('Cartiglio'),
        core,
        sheetArt,
        text: () => textBox.value,
        report: notices.report,
        notify: notices.notify,
    });
    const sheets = new ClassSheetsDialog({
        dialog: byId('SchedeClasse'),
        picker: byId('ApriElenco'),
        core,
        sheetArt,
        report: notices.report,
        notify: notices.notify,
    });
    const hidePassing = () => papyrus.hideLetter();
    watchPrinting(hidePassing);

    new CommandMenu({
        menu: byId('PopupMenu'),
        toolbar: byId('comandi'),
        owner: root,
        handlers: {
            alfabeto1: () => chart.show(),
            // The text box is always on the page: the command takes the user there.
            Traduci1: () => {
                const field = byId('Testo');
                field.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
                field.focus({ preventScroll: true });
            },
            PapiroON1: () => background.show(),
            PapiroOFF1: () => background.hide(),
            Stampa1: () => printPapyrus(hidePassing),
            cambiaPapiro1: () => background.choose(),
            salvaImmagine1: () => save.show(),
            copia1: copy,
            condividi1: share,
            cartiglio1: () => cartouche.show(),
            schedeClasse1: () => sheets.show(),
        },
    });

    // Ctrl+C on the papyrus copies it, as on the desktop.
    root.addEventListener('keydown', (event) => {
        if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === 'c') {
            event.preventDefault();
            copy();
        }
    });
    // A picture dropped on the papyrus is the same as choosing it.
    root.addEventListener('dragover', (event) => {
        if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
    });
    root.addEventListener('drop', (event) => {
        const file = event.dataTransfer?.files[0];
        if (!file) return;
        event.preventDefault();
        void background.load(file);
    });
    // A file dropped beside the papyrus would make the browser leave the
    // page for it, and the papyrus would be lost.
    for (const type of ['dragover', 'drop']) {
        document.addEventListener(type, (event) => {
            const drag = /** @type {DragEvent} */ (event);
            if (drag.dataTransfer?.types.includes('Files') && !root.contains(/** @type {Node} */ (drag.target)))
                drag.preventDefault();
        });
    }

    /** @param {string} hash */
    const openLink = (hash) => {
        const link = parseLink(hash);
        if (link.papyrusShown !== undefined) {
            if (link.papyrusShown) background.show();
            else background.hide();
        }
        if (link.text !== undefined) {
            const length = core.countedLength(link.text);
            if (length > core.maxTextLength && !keptFromSample(link.text, byId('Testo').defaultValue)) {
                notices.report(t('text.tooLong', length, core.maxTextLength));
            } else {
                textBox.value = link.text;
                papyrus.write(textBox.value);
            }
        }
        if (link.malformed) notices.notify(t('link.malformed'));
    };
    openLink(location.hash);
    window.addEventListener('hashchange', () => openLink(location.hash));

    if (pressedEarly) translateNow();
    document.documentElement.dataset.ready = 'true';
    // What the first papyrus does not need waits until that is painted, or
    // until the page has been quiet a few seconds, and then for an idle moment.
    let warming = false;
    const warmUp = () => {
        if (warming) return;
        warming = true;
        if ('requestIdleCallback' in window) requestIdleCallback(() => chart.warmUp(), { timeout: 3000 });
        else setTimeout(() => chart.warmUp(), 1000);
    };
    root.addEventListener('papyrus-written', () => requestAnimationFrame(() => requestAnimationFrame(warmUp)), {
        once: true,
    });
    setTimeout(warmUp, QuietDelay);
}

void start();
