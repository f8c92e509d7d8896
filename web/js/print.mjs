// "Stampa": the browser's print dialog, for the papyrus alone scaled to the
// page. What goes on paper is decided by the print style sheet (style.css),
// so the browser's own Print command prints the same.

/**
 * @param {() => void} beforePrint  hides whatever passing thing is shown over the papyrus
 */
export function printPapyrus(beforePrint) {
    beforePrint();
    window.print();
}

/**
 * Whatever prints the page, the papyrus goes on paper without passing things over it.
 * @param {() => void} beforePrint
 */
export function watchPrinting(beforePrint) {
    window.addEventListener('beforeprint', beforePrint);
}
