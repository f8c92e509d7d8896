// Every text the page shows, in one table: Italian like the desktop program,
// English when the browser prefers English to Italian. Captions that the
// desktop has are its own, word for word.

/** @typedef {'it' | 'en'} Language */

export const messages = {
    it: {
        'page.title': 'Nerumbo',
        'page.heading': 'Nerumbo',
        'page.loading': 'Preparazione del papiro…',
        'page.broken': 'Questo browser non riesce ad avviare Nerumbo (serve WebAssembly).',
        'toolbar.label': 'Comandi',
        'menu.label': 'Comandi del papiro',
        'command.chart': 'Ideogrammi',
        'command.translate': 'Traduci',
        'command.papyrusOn': 'Papiro ON',
        'command.papyrusOff': 'Papiro OFF',
        'command.print': 'Stampa',
        'command.changePapyrus': 'Cambia Papiro',
        'command.saveImage': 'Salva immagine…',
        'command.copy': 'Copia',
        'command.share': 'Condividi',
        'papyrus.label': 'Papiro',
        'papyrus.help':
            'Le frecce scorrono i segni, il tasto Menu o Maiusc+F10 apre i comandi, Ctrl+C copia il papiro.',
        'papyrus.cells': 'Testo in ideogrammi',
        'cell.blank': 'spazio',
        'cell.lineBreak': 'a capo',
        'text.title': 'Testo da tradurre in ideogrammi egizi',
        'text.translate': 'Traduci in ideogrammi',
        'text.count': '%1 / %2',
        'text.full': 'Raggiunto il limite di %1 caratteri (un a capo conta due).',
        'text.over': 'Il testo supera di %1 il limite di %2 caratteri: si può solo cancellare.',
        'text.tooLong': 'Testo troppo lungo: %1 caratteri, al massimo %2 (un a capo conta due).',
        'chart.title': 'Ideogrammi',
        'chart.hint': 'Tocca o indica un segno per leggerne il nome.',
        'chart.close': 'Chiudi',
        'chart.sign': '%1: %2',
        'save.title': 'Salva immagine',
        'save.type': 'Tipo',
        'save.png': 'Immagine PNG (*.png)',
        'save.svg': 'Disegno SVG (*.svg)',
        'save.size': 'Dimensione',
        'save.scale': '%1× (%2 × %3 pixel)',
        'save.name': 'Nome del file',
        'save.ok': 'Salva',
        'save.cancel': 'Annulla',
        'save.done': 'Immagine salvata come «%1».',
        'save.failed': "Impossibile salvare l'immagine: %1",
        'copy.done': 'Papiro copiato: immagine e geroglifici Unicode.',
        'copy.textOnly': 'Copiati i geroglifici come testo: questo browser non copia le immagini.',
        'copy.failed': 'Impossibile copiare negli appunti: il browser non lo permette.',
        'picture.unsupported': 'Questo browser non sa mostrare le immagini %1 («%2»). Lo sfondo resta quello di prima.',
        'picture.broken': "«%1» non è un'immagine leggibile. Lo sfondo resta quello di prima.",
        'picture.hiddenHint': 'Sfondo cambiato; si vede con «Papiro ON».',
        'picture.tooLarge': '«%1» è troppo grande: %2, oltre il limite di %3. Lo sfondo resta quello di prima.',
        'picture.pixels': '%1 × %2 pixel',
        'picture.sideLimit': '%1 pixel per lato',
        'picture.pixelLimit': '%1 pixel in tutto',
        'picture.megabytes': '%1 MB',
        'share.title': 'Papiro di Nerumbo',
        'share.copied': 'Collegamento copiato negli appunti.',
        'share.pictureLeftOut': 'Lo sfondo scelto con «Cambia Papiro» non va nel collegamento.',
        'share.failed': 'Impossibile condividere il collegamento.',
        'link.malformed': 'Il collegamento contiene parti non valide: ignorate.',
        'error.title': 'Nerumbo',
        'error.ok': 'OK',
        'notice.close': 'Chiudi avviso',
        'page.intro': 'Scrivi un testo italiano: Nerumbo lo trascrive in geroglifici su un papiro.',
        'command.menu': 'Menu',
        'zoom.label': 'Ingrandimento del papiro',
        'zoom.in': 'Ingrandisci',
        'zoom.out': 'Rimpicciolisci',
        'zoom.fit': 'Adatta',
        'zoom.help': 'Tocca un segno per leggerlo.',
        'text.sample':
            "L'esempio conta %1 caratteri e il papiro ne accoglie %2: scrivi il tuo testo al suo posto o accorcialo.",
        'save.pdf': 'Documento PDF (*.pdf)',
        'chart.italian': 'lettere italiane',
        'chart.foreign': 'lettere straniere',
        'chart.digraph': 'suoni di due lettere',
        'command.cartouche': 'Cartiglio…',
        'command.sheets': 'Schede per la classe…',
        'dialog.close': 'Chiudi',
        'cartouche.title': 'Cartiglio',
        'cartouche.name': 'Nome',
        'cartouche.direction': 'Verso',
        'cartouche.vertical': 'Verticale',
        'cartouche.horizontal': 'Orizzontale',
        'cartouche.size': 'Altezza dei segni (mm)',
        'cartouche.preview': 'Anteprima',
        'cartouche.saveSvg': 'Salva SVG',
        'cartouche.savePng': 'Salva PNG',
        'cartouche.print': 'Stampa…',
        'cartouche.nothing': 'Scrivere un nome con almeno una lettera.',
        'cartouche.tooLong': 'Nome troppo lungo per un cartiglio: %1 caratteri da scrivere, al massimo %2.',
        'cartouche.sizeRange': "L'altezza dei segni va da %1 a %2 mm.",
        dropped: 'Tralasciati i caratteri senza geroglifico: %1',
        'sheets.title': 'Schede per la classe',
        'sheets.names': 'Nomi degli alunni',
        'sheets.placeholder': 'Un nome per riga: scriverli, incollarli o aprire un elenco',
        'sheets.open': 'Apri elenco…',
        'sheets.paper': 'Formato',
        'sheets.savePdf': 'Salva PDF',
        'sheets.print': 'Stampa…',
        'sheets.listProblem': "L'elenco dei nomi: %1",
        'sheets.one': '1 nome: %1 pagine.',
        'sheets.count': '%1 nomi.',
        'sheets.fileTooLarge': 'Il file "%1" è troppo grande per essere l\'elenco dei nomi.',
        'sheets.unreadable': 'Impossibile leggere l\'elenco dei nomi da "%1".',
        'sheets.fileProblem': 'Elenco dei nomi "%1": %2',
        'sheets.saved': 'Schede salvate come «%1».',
        'sheets.documentTitle': 'Schede per la classe',
    },
    en: {
        'page.title': 'Nerumbo',
        'page.heading': 'Nerumbo',
        'page.loading': 'Preparing the papyrus…',
        'page.broken': 'This browser cannot start Nerumbo (it needs WebAssembly).',
        'toolbar.label': 'Commands',
        'menu.label': 'Papyrus commands',
        'command.chart': 'Glyphs',
        'command.translate': 'Translate',
        'command.papyrusOn': 'Papyrus ON',
        'command.papyrusOff': 'Papyrus OFF',
        'command.print': 'Print',
        'command.changePapyrus': 'Change papyrus',
        'command.saveImage': 'Save image…',
        'command.copy': 'Copy',
        'command.share': 'Share',
        'papyrus.label': 'Papyrus',
        'papyrus.help':
            'Arrow keys move through the signs, the Menu key or Shift+F10 opens the commands, ' +
            'Ctrl+C copies the papyrus.',
        'papyrus.cells': 'Text in glyphs',
        'cell.blank': 'space',
        'cell.lineBreak': 'line break',
        'text.title': 'Text to translate into Egyptian glyphs',
        'text.translate': 'Translate into glyphs',
        'text.count': '%1 / %2',
        'text.full': 'The limit of %1 characters is reached (a line break counts as two).',
        'text.over': 'The text is %1 over the limit of %2 characters: you can only delete.',
        'text.tooLong': 'Text too long: %1 characters, at most %2 (a line break counts as two).',
        'chart.title': 'Glyphs',
        'chart.hint': 'Touch or point at a sign to read its name.',
        'chart.close': 'Close',
        'chart.sign': '%1: %2',
        'save.title': 'Save image',
        'save.type': 'Type',
        'save.png': 'PNG image (*.png)',
        'save.svg': 'SVG drawing (*.svg)',
        'save.size': 'Size',
        'save.scale': '%1× (%2 × %3 pixels)',
        'save.name': 'File name',
        'save.ok': 'Save',
        'save.cancel': 'Cancel',
        'save.done': 'Image saved as “%1”.',
        'save.failed': 'Cannot save the image: %1',
        'copy.done': 'Papyrus copied: picture and Unicode hieroglyphs.',
        'copy.textOnly': 'Copied the hieroglyphs as text: this browser does not copy pictures.',
        'copy.failed': 'Cannot copy to the clipboard: the browser does not allow it.',
        'picture.unsupported': 'This browser cannot show %1 pictures (“%2”). The background stays as it was.',
        'picture.broken': '“%1” is not a readable picture. The background stays as it was.',
        'picture.hiddenHint': 'Background changed; “Papyrus ON” shows it.',
        'picture.tooLarge': '“%1” is too large: %2, over the limit of %3. The background stays as it was.',
        'picture.pixels': '%1 × %2 pixels',
        'picture.sideLimit': '%1 pixels a side',
        'picture.pixelLimit': '%1 pixels in all',
        'picture.megabytes': '%1 MB',
        'share.title': 'A Nerumbo papyrus',
        'share.copied': 'Link copied to the clipboard.',
        'share.pictureLeftOut': 'The background chosen with “Change papyrus” is not part of the link.',
        'share.failed': 'Cannot share the link.',
        'link.malformed': 'The link holds parts that are not valid: they were ignored.',
        'error.title': 'Nerumbo',
        'error.ok': 'OK',
        'notice.close': 'Close notice',
        'page.intro': 'Type an Italian text: Nerumbo writes it in hieroglyphs on a papyrus.',
        'command.menu': 'Menu',
        'zoom.label': 'Papyrus zoom',
        'zoom.in': 'Zoom in',
        'zoom.out': 'Zoom out',
        'zoom.fit': 'Fit',
        'zoom.help': 'Tap a sign to read it.',
        'text.sample':
            'The sample has %1 characters and the papyrus holds %2: type your own text in its place or shorten it.',
        'save.pdf': 'PDF document (*.pdf)',
        'chart.italian': 'Italian letters',
        'chart.foreign': 'foreign letters',
        'chart.digraph': 'two-letter sounds',
        'command.cartouche': 'Cartouche…',
        'command.sheets': 'Class sheets…',
        'dialog.close': 'Close',
        'cartouche.title': 'Cartouche',
        'cartouche.name': 'Name',
        'cartouche.direction': 'Direction',
        'cartouche.vertical': 'Vertical',
        'cartouche.horizontal': 'Horizontal',
        'cartouche.size': 'Height of the signs (mm)',
        'cartouche.preview': 'Preview',
        'cartouche.saveSvg': 'Save SVG',
        'cartouche.savePng': 'Save PNG',
        'cartouche.print': 'Print…',
        'cartouche.nothing': 'Type a name with at least one letter.',
        'cartouche.tooLong': 'Name too long for a cartouche: %1 characters to write, at most %2.',
        'cartouche.sizeRange': 'The height of the signs goes from %1 to %2 mm.',
        dropped: 'Characters with no glyph left out: %1',
        'sheets.title': 'Class sheets',
        'sheets.names': 'Pupils’ names',
        'sheets.placeholder': 'One name a line: type them, paste them or open a list',
        'sheets.open': 'Open list…',
        'sheets.paper': 'Paper',
        'sheets.savePdf': 'Save PDF',
        'sheets.print': 'Print…',
        'sheets.listProblem': 'The list of names: %1',
        'sheets.one': '1 name: %1 pages.',
        'sheets.count': '%1 names.',
        'sheets.fileTooLarge': 'The file “%1” is too large to be a list of names.',
        'sheets.unreadable': 'Cannot read the list of names from “%1”.',
        'sheets.fileProblem': 'List of names “%1”: %2',
        'sheets.saved': 'Sheets saved as “%1”.',
        'sheets.documentTitle': 'Class sheets',
    },
};

/** @typedef {keyof typeof messages.it} MessageKey */

/**
 * The page's language: the first of Italian and English in the browser's
 * order of preference, Italian when it names neither.
 * @param {readonly string[]} preferred
 * @returns {Language}
 */
export function chooseLanguage(preferred) {
    for (const tag of preferred) {
        const primary = tag.toLowerCase().split('-')[0];
        if (primary === 'it' || primary === 'en') return primary;
    }
    return 'it';
}

/** @type {Language} */
export const language = chooseLanguage(globalThis.navigator?.languages ?? []);

/**
 * The message in the page's language, with %1, %2 … filled in.
 * @param {MessageKey} key
 * @param {...(string | number)} args
 * @returns {string}
 */
export function t(key, ...args) {
    const text = messages[language][key] ?? messages.it[key];
    return text.replace(/%(\d)/g, (whole, digit) => {
        const value = args[Number(digit) - 1];
        return value === undefined ? whole : String(value);
    });
}

/**
 * Puts the browser's language on the page's own texts: data-msg names an
 * element's text, data-msg-label its accessible name, data-msg-title its
 * tooltip. The page is built in Italian; the build writes this function's
 * source into its head, ahead of the stylesheet, with the other languages'
 * texts. The texts change as soon as the body is parsed, while the stylesheet
 * still holds the first layout back: the page is laid out once, in its
 * language. It uses nothing but its arguments.
 * @param {(preferred: readonly string[]) => string} choose   chooseLanguage
 * @param {Record<string, Record<string, string>>} translations   by language, the page's texts
 */
export function localizeStatic(choose, translations) {
    const language = choose(navigator.languages ?? []);
    const texts = translations[language];
    if (!texts) return;
    document.documentElement.lang = language;
    const apply = () => {
        document.title = texts['page.title'];
        for (const element of document.querySelectorAll('[data-msg]'))
            element.textContent = texts[element.getAttribute('data-msg') ?? ''];
        for (const element of document.querySelectorAll('[data-msg-label]'))
            element.setAttribute('aria-label', texts[element.getAttribute('data-msg-label') ?? '']);
        for (const element of document.querySelectorAll('[data-msg-title]'))
            element.setAttribute('title', texts[element.getAttribute('data-msg-title') ?? '']);
    };
    if (document.readyState === 'loading') document.addEventListener('readystatechange', apply, { once: true });
    else apply();
}
