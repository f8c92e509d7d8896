// Printing a cartouche or a class's sheets: their drawings go into a part
// of the page that only paper shows, on pages of their own size, for the
// length of the browser's print dialog.

/**
 * @param {string[]} drawings   SVG markup, one page each, sized in mm
 * @param {{width: number, height: number} | null} paper   the sheets' page in mm; null: the printer's own
 */
export function printDrawings(drawings, paper) {
    const holder = document.createElement('div');
    holder.id = 'stampa';
    holder.innerHTML = drawings.join('');
    const style = document.createElement('style');
    style.textContent = paper
        ? `@page { size: ${paper.width}mm ${paper.height}mm; margin: 0; }`
        : '@page { size: auto; margin: 10mm; }';
    document.head.append(style);
    document.body.append(holder);
    document.body.classList.add('stampa-fogli');
    const done = () => {
        holder.remove();
        style.remove();
        document.body.classList.remove('stampa-fogli');
    };
    window.addEventListener('afterprint', done, { once: true });
    window.print();
}
